#pragma once
// Interned names. A symbol is the address of the one stored copy of a text,
// so names are compared, ordered and hashed by pointer. Level symbols are
// freed at every level unload; fixed symbols live as long as the program.
#include <cstddef>

namespace VRN {

// Level symbol of the trimmed text (at most its first 511 bytes), or the
// fixed symbol when the text is fixed; null for a null, empty or blank text.
const char* Symbolize(const char* text);
// Fixed symbol of the text as passed (untrimmed); promotes a level symbol of
// the same text, keeping its address. Null for a null or empty text.
const char* FixedSymbolize(const char* text);

// Lookups that never create and never trim.
const char* FindSymbol(const char* text); // level set first, then fixed
const char* FindFixedSymbol(const char* text);

// True only for the stored string itself, not for an equal text elsewhere.
bool IsSymbol(const char* pointer);
bool IsFixedSymbol(const char* pointer);

void RemoveSymbol(const char* text);
void RemoveFixedSymbol(const char* text);
void ClearSymbols();
// Room for `count` more level symbols of `bytes` in all, made now.
void ReserveLevelSymbols(std::size_t count, std::size_t bytes);
// Also resets the globals of namespace Symbols to null.
void ClearFixedSymbols();

// A name that is already interned, for lookups in tables keyed by symbol
// address. It is never made from a plain text implicitly: a literal handed
// where a Symbol is expected does not compile, instead of compiling into a
// lookup that always fails.
class Symbol {
public:
    constexpr Symbol() = default;

    // The fixed symbol of the text, made when missing.
    static Symbol fixed(const char* text) { return Symbol(FixedSymbolize(text)); }
    // The existing symbol of the text (fixed, or level then fixed), or none.
    static Symbol findFixed(const char* text) { return Symbol(FindFixedSymbol(text)); }
    static Symbol find(const char* text) { return Symbol(FindSymbol(text)); }
    // A pointer known to be a symbol already (a registered name).
    static constexpr Symbol interned(const char* symbol) { return Symbol(symbol); }

    constexpr const char* text() const { return m_symbol; }
    constexpr explicit operator bool() const { return m_symbol != nullptr; }
    friend constexpr bool operator==(Symbol a, Symbol b) { return a.m_symbol == b.m_symbol; }

private:
    constexpr explicit Symbol(const char* symbol)
        : m_symbol(symbol)
    {
    }

    const char* m_symbol = nullptr;
};

} // namespace VRN

// The engine's fixed names, made by createSymbolDatabase at start-up.
namespace Symbols {

void createSymbolDatabase();

extern const char* alarm;
extern const char* alarmPostponed;
extern const char* alarmWarning;
extern const char* angle;
extern const char* animation;
extern const char* AnimationEditor;
extern const char* any;
extern const char* blendColor;
extern const char* Box2dBody;
extern const char* builtinFlat;
extern const char* bundle;
extern const char* camera1;
extern const char* camera2;
extern const char* collisionCategories;
extern const char* collisionGroups;
extern const char* cols;
extern const char* Component;
extern const char* Configuration;
extern const char* configuration;
extern const char* copy;
extern const char* cut;
extern const char* defaultEditorMaterial;
extern const char* defaultMaterial;
extern const char* defaultSkin;
extern const char* defaultShader;
extern const char* defaultSound;
extern const char* defaultTexture;
extern const char* deleted;
extern const char* dontDraw;
extern const char* dstBlendFactor;
extern const char* enableBlending;
extern const char* enableTexture;
extern const char* environment;
extern const char* English;
extern const char* falseSymbol;
extern const char* filename;
extern const char* font;
extern const char* forcegrid;
extern const char* forces;
extern const char* fragmentProgram;
extern const char* frame;
extern const char* frameRate;
extern const char* German;
extern const char* VarnelDirectorsCam;
extern const char* global;
extern const char* gshShader;
extern const char* index;
extern const char* language;
extern const char* lastState;
extern const char* level;
extern const char* levelStarted;
extern const char* limitEnabled;
extern const char* limits;
extern const char* lineWidth;
extern const char* loop;
extern const char* loopAt;
extern const char* master;
extern const char* Material;
extern const char* material;
extern const char* maxMotorTorque;
extern const char* movingTexturedAlpha;
extern const char* music;
extern const char* name;
extern const char* Node;
extern const char* node;
extern const char* NodeDef;
extern const char* NodeDefposition;
extern const char* NodeDefrotation;
extern const char* NodeDefscale;
extern const char* NodeDefshear;
extern const char* nodeName;
extern const char* numChannels;
extern const char* particleTexture;
extern const char* pivot;
extern const char* pointSize;
extern const char* position;
extern const char* preMultiplyAlpha;
extern const char* project;
extern const char* radius;
extern const char* Resource;
extern const char* root;
extern const char* rotation;
extern const char* rows;
extern const char* scale;
extern const char* shader;
extern const char* size;
extern const char* sound;
extern const char* speed;
extern const char* spriteAnimator;
extern const char* SpriteRenderer;
extern const char* srcBlendFactor;
extern const char* state;
extern const char* target;
extern const char* temp;
extern const char* Template;
extern const char* texture;
extern const char* textureScale;
extern const char* textured;
extern const char* time;
extern const char* trackForce;
extern const char* trackObject;
extern const char* transformation;
extern const char* trueSymbol;
extern const char* type;
extern const char* u_blendcolor;
extern const char* useKeyColor;
extern const char* user;
extern const char* vertexProgram;
extern const char* viewPort;
extern const char* visible;
extern const char* world;
extern const char* worldFrame;
extern const char* wrapMode;
extern const char* zoomRange;

} // namespace Symbols
