#pragma once
// The choosing of the birds on the player menu screen: one knob per player
// slot that takes part, locked while
// too few gamepads are attached, each bird held by one player at most, and
// the participants written into the session once every attached pad has
// chosen.
#include <cstdint>

namespace VRN {
class Knob;
class Node;
} // namespace VRN

namespace VarnelGames {

class PlayerSelection {
public:
    static constexpr uint32_t slotCount = 5;

    // What the owner adds to detection and completion.
    struct Owner {
        virtual ~Owner() = default;
        virtual void onPlayersDetected() {}
        virtual void onSelectionComplete() = 0;
        virtual void playMenuSound(const char* name, unsigned player) = 0;
    };

    explicit PlayerSelection(Owner& owner);
    ~PlayerSelection();
    PlayerSelection(const PlayerSelection&) = delete;
    PlayerSelection& operator=(const PlayerSelection&) = delete;

    // Resets the slots; firstSlot 1 in the Ruridur mode, else 0.
    void reset(bool ruridurMode);
    // The node name of a slot's knob, numbered from 1 past firstSlot.
    void knobName(uint32_t slot, char* out, unsigned size) const;
    // Finds the knob nodes, hides them, binds their knobs to their slots
    // and connects the knob events and "detectPlayers".
    void connect();
    // Drops every connection (the owner leaves).
    void disconnect();

    bool selectCharacter(uint32_t slot, uint32_t character);
    bool unselectCharacter(uint32_t slot);
    bool isCharacterSelected(uint32_t character) const;
    void setCharacterEnabled(uint32_t character, bool enabled);
    void deactivateSelectedPlayers();
    bool allCharactersSelected() const;
    void onAllCharactersSelected();
    void onDetectPlayers(void* = nullptr);
    void onCharacterSelected(void* knob);
    void onCharacterUnselected(void* knob);
    // The rings and pointers take the colour of the highlighted bird.
    void colourKnobs();
    // Once a frame, from the owner's update: the choices as they stand
    // before the frame's buttons arrive.
    void rememberChoices();
    // Whether the back button (13) of the pad with this input number leaves
    // the selection: not once finished, nor when the pad's own knob held a
    // pick, which the knob takes back instead. Asked from the button's
    // signal, where the knob may already have withdrawn the pick, so it
    // reads the choices of the last update.
    bool leadsBack(unsigned gamepad) const;
    void hideKnobs();
    // Destroys the knob nodes (the owner makes them again on its next entry).
    void dropKnobs();
    VRN::Knob* knobOf(uint32_t slot) const;

    bool selected[slotCount] = {};
    bool confirmed[slotCount] = {};
    bool locked = true;
    bool finished = false;
    bool helpShown = false;
    int32_t characters[slotCount] = {-1, -1, -1, -1, -1};
    VRN::Node* knobNodes[slotCount] = {};
    uint32_t firstSlot = 0;
    bool chosenAtUpdate[slotCount] = {};

private:
    uint32_t chosenCount() const;
    // Says on the reminder how many more pads the mode needs; the text is
    // made again only when that number changes.
    void showMissingPads(VRN::Node* reminder, unsigned missing, unsigned players);
    unsigned m_shownMissing = 0;
    unsigned m_shownPlayers = 0;
    Owner& m_owner;
};

} // namespace VarnelGames
