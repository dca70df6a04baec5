// The sound multiplexer configured from XML as levels do, over the offline
// mixer.
#include "components/audio/SoundEventMux.h"

#include "components/audio/AudioNodes.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

using namespace VRN;

namespace {

class Multiplexer : public AudioNodes {
protected:
    void SetUp() override
    {
        AudioNodes::SetUp();
        // The sounds are pushed in the order a, b, c, so the indices 0, 1 and 2 that the cases
        // below use name exactly these sounds.
        for (const char* name : {"a", "b", "c"})
            sounds.push_back(addSound(name, SoundFiles::constant(441, 0.5f), 44100)); // 10 ms each
    }

    SoundEventMux* make(const std::string& attributes)
    {
        // The attributes go into the element as written, so each case's text is exactly what a
        // level would put in its XML.
        build("<node name='crate'><SoundEventMux " + attributes + "/></node>");
        return component<SoundEventMux>("crate");
    }

    std::vector<Sound*> sounds; // a, b, c
};

TEST_F(Multiplexer, OnlyThePoolIsHeardAndAnEmptyPoolPlaysTheOwnSound)
{
    struct Case {
        const char* attributes;
        std::set<int> heard; // indices into a, b, c
    };
    // An explicit pool hides the sound attribute entirely; with no pool, or a pool that is an
    // empty string, the event plays its own sound 'c', index 2.
    const Case cases[] = {
        {"soundPool='b' sound='c'", {1}},
        {"soundPool='a, b' sound='c'", {0, 1}},
        {"sound='c'", {2}},
        {"soundPool='' sound='c'", {2}},
    };
    for (const Case& c : cases) {
        SoundEventMux* mux = make(c.attributes);
        ASSERT_NE(mux, nullptr) << c.attributes;
        std::set<int> heard;
        // A fixed seed makes the 40 picks repeat from run to run, which is what lets the two-sound
        // case expect both indices to be heard.
        std::srand(11);
        for (int i = 0; i < 40; ++i) {
            mux->play(1.0f);
            ASSERT_TRUE(mux->isPlaying()) << c.attributes;
            for (int s = 0; s < 3; ++s)
                if (mux->resolvedSound() == sounds[s])
                    heard.insert(s);
            // Ending the voice before the next play makes every play start a new voice, and so
            // consume the same random draws on each pass.
            finish();
        }
        EXPECT_EQ(heard, c.heard) << c.attributes;
    }
}

TEST_F(Multiplexer, EachVoicePicksWithRandModuloThePoolSize)
{
    SoundEventMux* mux = make("soundPool='a,b,c'");
    std::srand(2024);
    std::vector<Sound*> played;
    for (int i = 0; i < 90; ++i) {
        mux->play(1.0f);
        played.push_back(mux->resolvedSound());
        finish();
    }
    // The same draws by hand: the pick, then the started voice's offset draw.
    std::srand(2024);
    std::vector<Sound*> expected;
    for (int i = 0; i < 90; ++i) {
        // A started play uses two draws: the pick as rand() % 3, then one for the new voice's
        // offset, which the discarded call stands for. For example, a draw of 7 gives 7 % 3 = 1,
        // which is sound b.
        expected.push_back(sounds[size_t(std::rand()) % 3]);
        (void)std::rand();
    }
    EXPECT_EQ(played, expected);
    // Over 90 plays, each of the three sounds has to turn up at least once.
    for (Sound* s : sounds)
        EXPECT_NE(std::count(played.begin(), played.end(), s), 0);
}

TEST_F(Multiplexer, PlaysWhileAVoiceSoundsStartNoSecondVoiceButStillDraw)
{
    SoundEventMux* mux = make("soundPool='a,b,c'");
    mux->play(1.0f);
    const Audio::Voice first = mux->voice().voice();
    std::srand(5);
    // Seeding again with the same value right before the second play makes that play's first draw
    // equal to expectedPick.
    const int expectedPick = std::rand() % 3;
    std::srand(5);
    mux->play(1.0f);
    EXPECT_EQ(mux->voice().voice(), first) << "the voice still sounds: no second one";
    EXPECT_EQ(manager->system()->playingVoices(), 1u);
    EXPECT_EQ(mux->resolvedSound(), sounds[size_t(expectedPick)]) << "the ignored play drew anyway";
    // The play that was ignored drew a sound but did not add to the count.
    EXPECT_EQ(mux->playCount(), 1);
}

TEST_F(Multiplexer, ANewPoolResolvesAtOnceAndRoundTrips)
{
    SoundEventMux* mux = make("soundPool='a'");
    ASSERT_EQ(mux->poolSounds(), std::vector<Sound*>{sounds[0]});
    PropertyBase* pool = Singleton<PropertyManager>::instance()->get("SoundEventMux", "soundPool");
    ASSERT_NE(pool, nullptr);
    pool->setString(mux, "c,nothingLikeIt");
    // An unknown name resolves to a null entry while no sound named defaultSound is loaded.
    EXPECT_EQ(mux->poolSounds(), (std::vector<Sound*>{sounds[2], nullptr})) << "no default loaded: none";
    Sound* fallback = addSound("defaultSound", SoundFiles::constant(100, 0.5f), 48000);
    pool->setString(mux, "nothingLikeIt");
    EXPECT_EQ(mux->poolSounds(), std::vector<Sound*>{fallback});

    mux = make("soundPool='a, b' sound='c' volume='0.4'");
    // createDef allocates a new Def that the caller owns, hence the delete below.
    auto* def = static_cast<SoundEventMux::Def*>(mux->createDef());
    ASSERT_EQ(def->soundPool.size(), 2u);
    EXPECT_STREQ(def->soundPool[0], "a");
    EXPECT_STREQ(def->soundPool[1], "b");
    EXPECT_STREQ(def->sound, "c");
    EXPECT_FLOAT_EQ(def->volume, 0.4f);
    delete def;
    EXPECT_TRUE(static_cast<const SoundEventMux::Def*>(mux->defaultDef())->soundPool.empty());
}

} // namespace
