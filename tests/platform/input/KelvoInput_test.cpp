// The input component: its settings read from form data (the key table included), the key code
// list and table, and what Poll reports from keys held down on the testing backend.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/DirectInputKeys.h"
#include "platform/input/KelvoInput.h"
#include "platform/input/KeyCodes.h"
#include "platform/vcl/FormReader.h"
#include "platform/win/testing/WinTest.h"

namespace {

// A form holding the component in a published field, as the demo's does.
class TInputForm : public TComponent {
 public:
  explicit TInputForm(TComponent* AOwner) : TComponent(AOwner) {}
  static const TClassInfo& StaticClassInfo() {
    // Built once, on the first call. Field ties the name used in the form text to the member,
    // which is how reading a form can fill KelvoInput1.
    static const TClassInfo info =
        TClassBuilder<TInputForm>("TInputForm", &TComponent::StaticClassInfo())
            .Field("KelvoInput1", &TInputForm::KelvoInput1, TKelvoInput::StaticClassInfo())
            .Build();
    return info;
  }
  // Lets code that holds only a TComponent reference reach this class's field list.
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // Stays null until a form has been read.
  TKelvoInput* KelvoInput1 = nullptr;
};

// The demo's settings: arrows, Space, left Ctrl, Enter, then Esc and F2 in the last two slots.
std::string InputForm(const std::string& assigns) {
  return "object Form1: TInputForm\n"
         "  object KelvoInput1: TKelvoInput\n"
         "    Keyboard.Enabled = True\n"
         "    Keyboard.ForegroundOnly = True\n"
         "    Keyboard.Exclusive = False\n"
         "    Keyboard.Assigns = {\n" +
         assigns +
         "}\n"
         "    Mouse.Enabled = False\n"
         "    Mouse.ForegroundOnly = False\n"
         "    Mouse.Exclusive = True\n"
         "    Joystick.Enabled = False\n"
         "    Joystick.ForegroundOnly = True\n"
         "    Joystick.Exclusive = False\n"
         "    Joystick.Autocenter = False\n"
         "    Joystick.DeadZoneX = 21\n"
         "    Joystick.DeadZoneY = 22\n"
         "    Joystick.DeadZoneZ = 23\n"
         "    Joystick.RangeX = 1001\n"
         "    Joystick.RangeY = 1002\n"
         "    Joystick.RangeZ = 1003\n"
         "    Left = 264\n"
         "    Top = 8\n"
         "  end\n"
         "end\n";
}

// Four lines of 64 hex digits make 128 bytes: 32 slots of 4 bytes, lowest byte first. The third
// group, CB000000, is therefore 0xCB, the code of DIK_LEFT, in slot 2.
const std::string kDemoAssigns =
    "      C8000000D0000000CB000000CD000000390000001D0000001C00000000000000\n"
    "      0000000000000000000000000000000000000000000000000000000000000000\n"
    "      0000000000000000000000000000000000000000000000000000000000000000\n"
    "      000000000000000000000000000000000000000000000000010000003C000000";

void Read(TInputForm& Form, const std::string& Text) {
  // The bytes are passed as a view of Text, not a copy; the unit name given here turns up in error
  // messages.
  ReadComponentData(Form, {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()},
                    "Unit1.dfm");
}

TEST(KelvoInputFormData, ReadsEveryDeviceSettingAndTheKeyTable) {
  TInputForm form(nullptr);
  Read(form, InputForm(kDemoAssigns));
  const TKelvoInput* input = form.KelvoInput1;
  ASSERT_NE(input, nullptr);

  // The stored bytes above are independent of the constants, so this checks their values too.
  std::array<uint32_t, 32> expected{DIK_UP,    DIK_DOWN,     DIK_LEFT,  DIK_RIGHT,
                                    DIK_SPACE, DIK_LCONTROL, DIK_RETURN};
  // Slots 7 to 29 are left out of the initialiser list and so are 0, the empty slot.
  expected[30] = DIK_ESCAPE;
  expected[31] = DIK_F2;
  EXPECT_EQ(input->Keyboard()->Assigns, expected);
  EXPECT_TRUE(input->Keyboard()->Enabled);
  EXPECT_TRUE(input->Keyboard()->ForegroundOnly);
  EXPECT_FALSE(input->Keyboard()->Exclusive);
  // The mouse flags are the reverse of the keyboard's, so settings applied to the wrong device
  // would be noticed.
  EXPECT_FALSE(input->Mouse()->Enabled);
  EXPECT_FALSE(input->Mouse()->ForegroundOnly);
  EXPECT_TRUE(input->Mouse()->Exclusive);
  const TKelvoInputJoystick& joystick = *input->Joystick();
  EXPECT_FALSE(joystick.Enabled);
  EXPECT_FALSE(joystick.Autocenter);
  EXPECT_EQ((std::array{joystick.DeadZoneX, joystick.DeadZoneY, joystick.DeadZoneZ}),
            (std::array{21, 22, 23}));
  EXPECT_EQ((std::array{joystick.RangeX, joystick.RangeY, joystick.RangeZ}),
            (std::array{1001, 1002, 1003}));
  // The form's Left property is the component's place in the designer, kept as DesignLeft.
  EXPECT_EQ(input->DesignLeft, 264);
}

TEST(KelvoInputFormData, RefusesAKeyTableOfAnyOtherLength) {
  // One slot alone, one slot too many and one too few: 4, 132 and 124 bytes instead of 128.
  for (const std::string& assigns : {std::string("C8000000"), kDemoAssigns + "00000000",
                                     kDemoAssigns.substr(0, kDemoAssigns.size() - 8)}) {
    SCOPED_TRACE(assigns.size());
    TInputForm form(nullptr);
    // Caught by hand rather than with EXPECT_THROW, because the message is examined too. An
    // exception of another type is not caught here and fails the test.
    try {
      Read(form, InputForm(assigns));
      ADD_FAILURE() << "a wrong key table was accepted";
    } catch (const EReadError& error) {
      const std::string message = error.what();
      // The message must lead to the spot: file name, line in the form text and full property
      // path.
      EXPECT_NE(message.find("Unit1.dfm(6): property KelvoInput1.Keyboard.Assigns"),
                std::string::npos)
          << message;
      EXPECT_NE(message.find("a key table is 128 bytes"), std::string::npos) << message;
    }
  }
}

TEST(DirectInputKeys, MapTheUsualKeysToTheWindowLayersScancodes) {
  // A result of 0 is SDL_SCANCODE_UNKNOWN. Keys that come in pairs, such as Enter and the keypad's
  // Enter or left and right Ctrl, must keep separate scancodes. The last two codes lie beyond one
  // byte and must give 0 instead of being cut down to a valid code.
  const std::pair<uint32_t, int> cases[] = {
      {DIK_A, SDL_SCANCODE_A},
      {DIK_B, SDL_SCANCODE_B},
      {DIK_Q, SDL_SCANCODE_Q},
      {DIK_Z, SDL_SCANCODE_Z},
      {DIK_1, SDL_SCANCODE_1},
      {DIK_0, SDL_SCANCODE_0},
      {DIK_F1, SDL_SCANCODE_F1},
      {DIK_F10, SDL_SCANCODE_F10},
      {DIK_F11, SDL_SCANCODE_F11},
      {DIK_F12, SDL_SCANCODE_F12},
      {DIK_UP, SDL_SCANCODE_UP},
      {DIK_DOWN, SDL_SCANCODE_DOWN},
      {DIK_LEFT, SDL_SCANCODE_LEFT},
      {DIK_RIGHT, SDL_SCANCODE_RIGHT},
      {DIK_ESCAPE, SDL_SCANCODE_ESCAPE},
      {DIK_RETURN, SDL_SCANCODE_RETURN},
      {DIK_NUMPADENTER, SDL_SCANCODE_KP_ENTER},
      {DIK_SPACE, SDL_SCANCODE_SPACE},
      {DIK_LCONTROL, SDL_SCANCODE_LCTRL},
      {DIK_RCONTROL, SDL_SCANCODE_RCTRL},
      {DIK_LSHIFT, SDL_SCANCODE_LSHIFT},
      {DIK_RSHIFT, SDL_SCANCODE_RSHIFT},
      {DIK_LMENU, SDL_SCANCODE_LALT},
      {DIK_RMENU, SDL_SCANCODE_RALT},
      {DIK_TAB, SDL_SCANCODE_TAB},
      {DIK_BACK, SDL_SCANCODE_BACKSPACE},
      {DIK_NUMPAD0, SDL_SCANCODE_KP_0},
      {DIK_NUMPAD7, SDL_SCANCODE_KP_7},
      {DIK_NUMPAD3, SDL_SCANCODE_KP_3},
      {DIK_ADD, SDL_SCANCODE_KP_PLUS},
      {DIK_SUBTRACT, SDL_SCANCODE_KP_MINUS},
      {DIK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
      {DIK_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
      {DIK_DECIMAL, SDL_SCANCODE_KP_PERIOD},
      {DIK_DELETE, SDL_SCANCODE_DELETE},
      {DIK_HOME, SDL_SCANCODE_HOME},
      {DIK_OEM_102, SDL_SCANCODE_NONUSBACKSLASH},
      {DIK_F13, SDL_SCANCODE_F13},
      {DIK_NUMPADEQUALS, SDL_SCANCODE_KP_EQUALS},
      {DIK_APPS, SDL_SCANCODE_APPLICATION},
      // No key: the empty slot, gaps in the table, codes past it.
      {0x00, 0},
      {0x54, 0},
      {0xFF, 0},
      {0x100, 0},
      {0xFFFFFFFF, 0},
  };
  for (const auto& [code, scancode] : cases)
    EXPECT_EQ(ScancodeOfDirectInputKey(code), scancode) << std::hex << code;
}

TEST(DirectInputKeys, EveryNamedCodeIsOneDistinctKeyFoundByItsName) {
  // insert reports false in its second member when the value is already present, which is how both
  // sets find duplicates.
  std::set<uint32_t> codes;
  std::set<int> scancodes;
  for (const TKeyCodeName& key : kKeyCodeNames) {
    SCOPED_TRACE(std::string(key.Name));
    EXPECT_TRUE(codes.insert(key.Code).second) << "code listed twice";
    EXPECT_TRUE(scancodes.insert(ScancodeOfDirectInputKey(key.Code)).second) << "key read twice";
    // Needed besides the set check, since a single name without a scancode would enter the set as
    // its first 0 and pass.
    EXPECT_NE(ScancodeOfDirectInputKey(key.Code), 0);
    EXPECT_EQ(KeyCodeOfName(key.Name), key.Code);
  }
  EXPECT_EQ(KeyCodeOfName("DIK_LEFT"), 0xCBu);
  // Names match whole and by case: no missing prefix, no shortened name, no extra letter. 0 means
  // not found, which is unambiguous because no listed key has that code.
  for (const char* unknown : {"", "LEFT", "DIK_", "dik_left", "DIK_LEFTX", "DIK_LEF"})
    EXPECT_EQ(KeyCodeOfName(unknown), 0u) << unknown;
}

// The demo's component, reading the keys the test holds down on the testing backend.
class KelvoInputPoll : public ::testing::Test {
 protected:
  // The testing backend is chosen before anything else. InitDevice is left to the tests, because
  // one of them checks what Poll does before it.
  void SetUp() override {
    win::UseHeadless();
    Read(form, InputForm(kDemoAssigns));
    input = form.KelvoInput1;
    input->OnKeyDown = [this](TObject* Sender, int32_t Slot) { note(Sender, "down", Slot); };
    input->OnKeyUp = [this](TObject* Sender, int32_t Slot) { note(Sender, "up", Slot); };
  }

  // The list replaces the whole set of held keys, so a key left out is released and an empty list
  // releases everything.
  void Hold(const std::vector<SDL_Scancode>& Down) {
    const std::vector<int> keys(Down.begin(), Down.end());
    win::SetKeysDown(keys);
  }

  // Owns the setup for one test; input below points at the component that reading the form
  // created.
  TInputForm form{nullptr};
  TKelvoInput* input = nullptr;
  std::vector<std::string> events;

 private:
  // Joins kind and slot into one word, such as "down31", so a whole run can be compared as a
  // single list. The sender must be the component itself.
  void note(TObject* Sender, const char* What, int32_t Slot) {
    EXPECT_EQ(Sender, input);
    events.push_back(What + std::to_string(Slot));
  }
};

TEST_F(KelvoInputPoll, ReportsTheSlotsWhoseKeysAreDown) {
  input->InitDevice();
  struct Case {
    std::vector<SDL_Scancode> down;
    // Bit n stands for slot n.
    uint32_t slots;
  };
  const Case cases[] = {
      {{}, 0},
      {{SDL_SCANCODE_UP}, 1u << 0},
      {{SDL_SCANCODE_RIGHT, SDL_SCANCODE_SPACE}, 1u << 3 | 1u << 4},
      {{SDL_SCANCODE_LCTRL, SDL_SCANCODE_RETURN}, 1u << 5 | 1u << 6},
      {{SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F2}, 1u << 30 | 1u << 31},
      // Keys no slot names: the right Ctrl, the keypad's Enter, a letter.
      {{SDL_SCANCODE_RCTRL, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_A}, 0},
  };
  // The cases share one device, so each Poll must also clear the slots the case before it had set.
  for (const Case& c : cases) {
    Hold(c.down);
    input->Poll();
    EXPECT_EQ(input->SlotsDown(), c.slots);
    // Runs one past both ends: -1 and 32 must answer false. The expected value tests the range
    // before shifting, as a shift by -1 or 32 is undefined.
    for (int32_t slot = -1; slot <= 32; ++slot)
      EXPECT_EQ(input->SlotDown(slot), slot >= 0 && slot < 32 && (c.slots >> slot & 1)) << slot;
  }
}

TEST_F(KelvoInputPoll, RaisesAnEventForEachSlotThatChanged) {
  input->InitDevice();
  // The first Poll gives down0 and down31. In the third, Up is released and Space pressed, giving
  // up0 and down4, while F2 stays held and is not repeated. The last releases slots 4 and 31.
  // Within one Poll, events come in slot order.
  Hold({SDL_SCANCODE_UP, SDL_SCANCODE_F2});
  input->Poll();
  input->Poll();  // nothing changed
  Hold({SDL_SCANCODE_F2, SDL_SCANCODE_SPACE});
  input->Poll();
  Hold({});
  input->Poll();
  EXPECT_EQ(events, (std::vector<std::string>{"down0", "down31", "up0", "down4", "up4", "up31"}));
}

TEST_F(KelvoInputPoll, ReadsOnlyADeviceMadeByInitDevice) {
  Hold({SDL_SCANCODE_UP});
  input->Poll();  // no device yet
  EXPECT_EQ(input->SlotsDown(), 0u);

  // With the keyboard disabled, InitDevice leaves Poll nothing to read, even though Up is still
  // held.
  input->Keyboard()->Enabled = false;
  input->InitDevice();
  input->Poll();
  EXPECT_EQ(input->SlotsDown(), 0u);
  EXPECT_TRUE(events.empty());

  input->Keyboard()->Enabled = true;
  // Called again after Enabled changes, so that there is a device to read.
  input->InitDevice();
  input->Poll();
  EXPECT_EQ(input->SlotsDown(), 1u);
  // A new device starts with every slot up, so a held key is reported down once more.
  input->InitDevice();
  EXPECT_EQ(input->SlotsDown(), 0u);
  input->Poll();
  // There is no "up0" between the two, so replacing the device clears the slots without raising an
  // event.
  EXPECT_EQ(events, (std::vector<std::string>{"down0", "down0"}));
}

}  // namespace
