// Renders a TrueType font into one page texture and writes its description in
// the AngelCode BMFont XML layout, for the engine's bitmap fonts. Besides the
// characters it draws a few named glyphs (gamepad buttons) that texts call up
// as <buttonA>, <plus> and so on.
//
// Not part of the CMake build. Build and run from the repository root:
//   g++ -O2 -std=c++20 -Wall -Wextra tools/data/make_font.cpp -o /tmp/make_font $(pkg-config --cflags --libs freetype2 zlib) && /tmp/make_font
//
// Usage: make_font [fontFile [pixelSize [outputFolder [fontName [boldFontFile]]]]]
// Defaults: DejaVu Sans (Debian package fonts-dejavu-core), 32 pixels,
// data/global/fonts, "defaultFont", DejaVu Sans Bold for the button letters.
// Writes <outputFolder>/<fontName>.xml and <outputFolder>/<fontName>.png; the
// page texture must be defined as a texture resource of the font's own name.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Glyph {
    int id = 0;
    std::string name; // named glyphs only
    int width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0; // place on the page
    std::vector<uint8_t> alpha; // width * height coverage values
};

constexpr int kSpacing = 2;   // empty texels between glyphs, so linear filtering stays inside
constexpr int kPageWidth = 512;

// Characters the engine's texts use: printable ASCII, Latin-1 and common
// typographic punctuation.
std::vector<int> characterSet()
{
    std::vector<int> codes;
    for (int c = 32; c < 127; ++c)
        codes.push_back(c);
    for (int c = 160; c < 256; ++c)
        codes.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC})
        codes.push_back(c);
    return codes;
}

bool renderCharacter(FT_Face face, int code, int base, Glyph& g)
{
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.id = code;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.xoffset = slot->bitmap_left;
    g.yoffset = base - slot->bitmap_top;
    g.xadvance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.alpha.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int row = 0; row < g.height; ++row)
        for (int col = 0; col < g.width; ++col)
            g.alpha[static_cast<size_t>(row) * g.width + col] = bm.buffer[row * bm.pitch + col];
    return true;
}

// A round button: a filled disc with a letter or a bar sign cut out of it.
Glyph buttonGlyph(FT_Face bold, int id, const char* name, const char* letter, int diameter,
                  int base, int capHeight)
{
    Glyph g;
    g.id = id;
    g.name = name;
    g.width = g.height = diameter;
    g.xoffset = 1;
    g.xadvance = diameter + 3;
    // Centre the disc on the middle of the capitals so it sits in the line.
    g.yoffset = base - (capHeight + diameter) / 2;
    g.alpha.assign(static_cast<size_t>(diameter) * diameter, 0);

    const float r = diameter * 0.5f;
    const int ss = 4;
    std::vector<float> cut(static_cast<size_t>(diameter) * diameter, 0.0f);
    const std::string sign = letter;
    if (sign == "+" || sign == "-") {
        const float half = diameter * 0.28f, thick = diameter * 0.075f;
        for (int y = 0; y < diameter; ++y)
            for (int x = 0; x < diameter; ++x) {
                float sum = 0.0f;
                for (int sy = 0; sy < ss; ++sy)
                    for (int sx = 0; sx < ss; ++sx) {
                        const float px = x + (sx + 0.5f) / ss - r, py = y + (sy + 0.5f) / ss - r;
                        const bool horizontal = std::fabs(px) <= half && std::fabs(py) <= thick;
                        const bool vertical = sign == "+" && std::fabs(py) <= half && std::fabs(px) <= thick;
                        sum += (horizontal || vertical) ? 1.0f : 0.0f;
                    }
                cut[static_cast<size_t>(y) * diameter + x] = sum / (ss * ss);
            }
    } else {
        FT_Set_Pixel_Sizes(bold, 0, static_cast<FT_UInt>(diameter * 0.72f));
        if (FT_Load_Char(bold, static_cast<FT_ULong>(static_cast<unsigned char>(letter[0])), FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& bm = bold->glyph->bitmap;
            const int ox = (diameter - static_cast<int>(bm.width)) / 2;
            const int oy = (diameter - static_cast<int>(bm.rows)) / 2;
            for (int row = 0; row < static_cast<int>(bm.rows); ++row)
                for (int col = 0; col < static_cast<int>(bm.width); ++col) {
                    const int x = ox + col, y = oy + row;
                    if (x >= 0 && y >= 0 && x < diameter && y < diameter)
                        cut[static_cast<size_t>(y) * diameter + x] = bm.buffer[row * bm.pitch + col] / 255.0f;
                }
        }
    }
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x) {
            float disc = 0.0f;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const float px = x + (sx + 0.5f) / ss - r, py = y + (sy + 0.5f) / ss - r;
                    disc += (px * px + py * py <= r * r) ? 1.0f : 0.0f;
                }
            disc /= ss * ss;
            const float a = disc * (1.0f - cut[static_cast<size_t>(y) * diameter + x]);
            g.alpha[static_cast<size_t>(y) * diameter + x] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    return g;
}

// Shelf packing, tallest glyphs first; returns the page height (a power of two).
int pack(std::vector<Glyph>& glyphs)
{
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs)
        if (g.width > 0 && g.height > 0)
            order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    int x = kSpacing, y = kSpacing, shelf = 0;
    for (Glyph* g : order) {
        if (x + g->width + kSpacing > kPageWidth) {
            x = kSpacing;
            y += shelf + kSpacing;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->width + kSpacing;
        shelf = std::max(shelf, g->height);
    }
    const int used = y + shelf + kSpacing;
    int height = 64;
    while (height < used)
        height *= 2;
    return height;
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& png, const char* tag, const std::vector<uint8_t>& body)
{
    putU32(png, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> crcData(tag, tag + 4);
    crcData.insert(crcData.end(), body.begin(), body.end());
    png.insert(png.end(), crcData.begin(), crcData.end());
    putU32(png, static_cast<uint32_t>(crc32(0, crcData.data(), static_cast<uInt>(crcData.size()))));
}

// White RGBA page: the glyph coverage is the alpha, so the label's colour tints it.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& alpha)
{
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no row filter
        for (int x = 0; x < width; ++x) {
            raw.insert(raw.end(), {255, 255, 255});
            raw.push_back(alpha[static_cast<size_t>(y) * width + x]);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(size);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

bool writeXml(const std::string& path, const std::string& face, const std::string& pageFile, int size,
              int lineHeight, int base, int pageHeight, const std::vector<Glyph>& glyphs)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(f, "<!-- Generated by tools/data/make_font.cpp from %s; do not edit. -->\n", face.c_str());
    std::fprintf(f, "<font>\n");
    std::fprintf(f,
                 "  <info face=\"%s\" size=\"%d\" bold=\"0\" italic=\"0\" charset=\"\" unicode=\"1\" "
                 "stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"%d,%d\" outline=\"0\"/>\n",
                 face.c_str(), size, kSpacing, kSpacing);
    std::fprintf(f,
                 "  <common lineHeight=\"%d\" base=\"%d\" scaleW=\"%d\" scaleH=\"%d\" pages=\"1\" packed=\"0\" "
                 "alphaChnl=\"0\" redChnl=\"4\" greenChnl=\"4\" blueChnl=\"4\"/>\n",
                 lineHeight, base, kPageWidth, pageHeight);
    std::fprintf(f, "  <pages>\n    <page id=\"0\" file=\"%s\"/>\n  </pages>\n", pageFile.c_str());
    std::fprintf(f, "  <chars count=\"%zu\">\n", glyphs.size());
    for (const Glyph& g : glyphs) {
        std::fprintf(f,
                     "    <char id=\"%d\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" xoffset=\"%d\" "
                     "yoffset=\"%d\" xadvance=\"%d\" page=\"0\" chnl=\"15\"",
                     g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance);
        if (!g.name.empty())
            std::fprintf(f, " name=\"%s\"", g.name.c_str());
        std::fprintf(f, "/>\n");
    }
    std::fprintf(f, "  </chars>\n</font>\n");
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string fontFile = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const int pixelSize = argc > 2 ? std::atoi(argv[2]) : 32;
    const std::string folder = argc > 3 ? argv[3] : "data/global/fonts";
    const std::string name = argc > 4 ? argv[4] : "defaultFont";
    const std::string boldFile = argc > 5 ? argv[5] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (pixelSize < 6 || pixelSize > 200) {
        std::fprintf(stderr, "pixel size %d out of range (6 to 200)\n", pixelSize);
        return 2;
    }

    FT_Library lib;
    FT_Face face, bold;
    if (FT_Init_FreeType(&lib) != 0) {
        std::fprintf(stderr, "FreeType does not start\n");
        return 1;
    }
    if (FT_New_Face(lib, fontFile.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "cannot open font %s (Debian: apt-get install fonts-dejavu-core)\n", fontFile.c_str());
        return 1;
    }
    if (FT_New_Face(lib, boldFile.c_str(), 0, &bold) != 0) {
        std::fprintf(stderr, "cannot open font %s\n", boldFile.c_str());
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    const int base = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);

    std::vector<Glyph> glyphs;
    int capHeight = base;
    for (int code : characterSet()) {
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) == 0)
            continue; // the font lacks it: the layout then skips the character
        Glyph g;
        if (renderCharacter(face, code, base, g)) {
            if (code == 'H')
                capHeight = g.height;
            glyphs.push_back(std::move(g));
        }
    }

    // Named glyphs live in the private-use area, so no text reaches them by code.
    const int diameter = capHeight + capHeight / 4;
    struct Named { const char* name; const char* sign; };
    const Named named[] = {{"buttonA", "A"}, {"buttonB", "B"}, {"buttonX", "X"}, {"buttonY", "Y"},
                           {"plus", "+"}, {"minus", "-"}};
    int id = 0xE000;
    for (const Named& n : named)
        glyphs.push_back(buttonGlyph(bold, id++, n.name, n.sign, diameter, base, capHeight));

    const int pageHeight = pack(glyphs);
    std::vector<uint8_t> page(static_cast<size_t>(kPageWidth) * pageHeight, 0);
    for (const Glyph& g : glyphs)
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                page[static_cast<size_t>(g.y + row) * kPageWidth + g.x + col] =
                    g.alpha[static_cast<size_t>(row) * g.width + col];

    const std::string faceName = std::string(face->family_name ? face->family_name : "unknown");
    const std::string pngPath = folder + "/" + name + ".png";
    const std::string xmlPath = folder + "/" + name + ".xml";
    if (!writePng(pngPath, kPageWidth, pageHeight, page) ||
        !writeXml(xmlPath, faceName, name + ".png", pixelSize, lineHeight, base, pageHeight, glyphs)) {
        std::fprintf(stderr, "cannot write %s or %s\n", pngPath.c_str(), xmlPath.c_str());
        return 1;
    }
    std::printf("wrote %s and %s: %zu glyphs, page %d x %d, line height %d, base %d\n", xmlPath.c_str(),
                pngPath.c_str(), glyphs.size(), kPageWidth, pageHeight, lineHeight, base);
    FT_Done_Face(bold);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
