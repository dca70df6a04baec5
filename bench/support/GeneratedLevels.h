#pragma once
// Levels the benchmarks write as level XML into a data tree of their own
// (TempDataTree), under the project "Bench", for the level loader to read
// as it reads a shipped level.
#include "support/TempDataTree.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace VRN::BenchSupport {

// The project files every level of "Bench" reads, empty.
inline void writeBenchProject(const TempDataTree& tree)
{
    for (const char* kind : {"resources", "templates", "config", "objects"})
        tree.write(std::string("Bench/project.") + kind + ".xml", std::string("<") + kind + "/>");
}

// "Bench.large": 50 parents of 99 children each (5000 nodes), every node a
// sprite from a template, of three kinds as a component pool holds 2048 of a
// type, over about 2000 x 50 units. The parents use the global template "sprite"
// (a 16 x 16 SpriteRenderer with "defaultTexture"). With `camera`, camera1
// shows all of it; without, the level has no camera and draws nothing.
inline void writeLargeLevel(const TempDataTree& tree, bool camera)
{
    constexpr int Parents = 50;
    constexpr int ChildrenEach = 99;
    writeBenchProject(tree);
    tree.write("Bench/levels/large.resources.xml", "<resources/>");
    tree.write("Bench/levels/large.config.xml", camera ? "<config>\n    <camera1>\n"
                                                         "        <position value=\"1000 16\"/>\n"
                                                         "        <zoomRange value=\"0.11 0.11\"/>\n"
                                                         "    </camera1>\n</config>\n"
                                                       : "<config/>");
    tree.write("Bench/project.templates.xml", R"(<templates>
    <node templateName="tile0" ref="sprite">
        <SpriteRenderer size="8 8"/>
    </node>
    <node templateName="tile1" layer="main">
        <FastSpriteRenderer texture="defaultTexture" size="8 8"/>
    </node>
    <node templateName="tile2" layer="main">
        <MovingTextureRenderer texture="defaultTexture" size="8 8" speed="0.5 0"/>
    </node>
</templates>)");
    std::string objects = "<objects>\n";
    for (int p = 0; p < Parents; ++p) {
        objects += "  <node name=\"group" + std::to_string(p) + "\" ref=\"sprite\" position=\""
                   + std::to_string(p * 40) + " 0\">\n";
        for (int c = 0; c < ChildrenEach; ++c) {
            static const char* const kinds[] = {"SpriteRenderer", "FastSpriteRenderer", "MovingTextureRenderer"};
            objects += "    <node name=\"tile" + std::to_string(c) + "\" ref=\"tile" + std::to_string(c % 3)
                       + "\" position=\"" + std::to_string(c % 10 * 4) + " " + std::to_string(c / 10 * 4)
                       + "\" rotation=\"0.25\"><" + kinds[c % 3] + " frame=\"" + std::to_string(c % 4)
                       + "\"/></node>\n";
        }
        objects += "  </node>\n";
    }
    objects += "</objects>\n";
    tree.write("Bench/levels/large.objects.xml", objects);
}

// "Bench.sprites": camera1 at the zoom given (a view of 240 x 135 units at
// zoom 1) round the origin, no post-processing; a static sprite of
// `spriteSize` with "defaultTexture" on layer "main" at each position; under
// them, when `backdrop` is not zero, a sprite of that size at the origin on
// layer "back" (a FastSpriteRenderer: the sprites may fill the
// SpriteRenderer pool).
inline void writeSpriteLevel(const TempDataTree& tree, float zoom, const std::vector<glm::vec2>& positions,
                             glm::vec2 spriteSize, glm::vec2 backdrop)
{
    const auto pair = [](glm::vec2 v) { return std::to_string(v.x) + " " + std::to_string(v.y); };
    writeBenchProject(tree);
    tree.write("Bench/levels/sprites.resources.xml", "<resources/>");
    tree.write("Bench/levels/sprites.config.xml", "<config>\n    <camera1>\n        <position value=\"0 0\"/>\n"
                                                  "        <zoomRange value=\"" + pair(glm::vec2(zoom))
                                                      + "\"/>\n    </camera1>\n</config>\n");
    std::string objects = "<objects>\n";
    if (backdrop != glm::vec2(0.0f))
        objects += "  <node name=\"backdrop\" layer=\"back\"><FastSpriteRenderer texture=\"defaultTexture\" size=\""
                   + pair(backdrop) + "\"/></node>\n";
    for (std::size_t i = 0; i < positions.size(); ++i)
        objects += "  <node name=\"s" + std::to_string(i) + "\" layer=\"main\" position=\"" + pair(positions[i])
                   + "\"><SpriteRenderer texture=\"defaultTexture\" size=\"" + pair(spriteSize) + "\"/></node>\n";
    objects += "</objects>\n";
    tree.write("Bench/levels/sprites.objects.xml", objects);
}

} // namespace VRN::BenchSupport
