// The input component: its settings read from form data (the key table included), the key code
// table, and what Poll reports from fed key states.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/DirectInputKeys.h"
#include "platform/input/KelvoInput.h"
#include "platform/vcl/FormReader.h"

namespace {

// A form holding the component in a published field, as the demo's does.
class TInputForm : public TComponent {
 public:
  explicit TInputForm(TComponent* AOwner) : TComponent(AOwner) {}
  static const TClassInfo& StaticClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TInputForm>("TInputForm", &TComponent::StaticClassInfo())
            .Field("KelvoInput1", &TInputForm::KelvoInput1, TKelvoInput::StaticClassInfo())
            .Build();
    return info;
  }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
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

const std::string kDemoAssigns =
    "      C8000000D0000000CB000000CD000000390000001D0000001C00000000000000\n"
    "      0000000000000000000000000000000000000000000000000000000000000000\n"
    "      0000000000000000000000000000000000000000000000000000000000000000\n"
    "      000000000000000000000000000000000000000000000000010000003C000000";

void Read(TInputForm& Form, const std::string& Text) {
  ReadComponentData(Form, {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()},
                    "Unit1.dfm");
}

TEST(KelvoInputFormData, ReadsEveryDeviceSettingAndTheKeyTable) {
  TInputForm form(nullptr);
  Read(form, InputForm(kDemoAssigns));
  const TKelvoInput* input = form.KelvoInput1;
  ASSERT_NE(input, nullptr);

  std::array<uint32_t, 32> expected{0xC8, 0xD0, 0xCB, 0xCD, 0x39, 0x1D, 0x1C};
  expected[30] = 0x01;
  expected[31] = 0x3C;
  EXPECT_EQ(input->Keyboard()->Assigns, expected);
  EXPECT_TRUE(input->Keyboard()->Enabled);
  EXPECT_TRUE(input->Keyboard()->ForegroundOnly);
  EXPECT_FALSE(input->Keyboard()->Exclusive);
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
  EXPECT_EQ(input->DesignLeft, 264);
}

TEST(KelvoInputFormData, RefusesAKeyTableOfAnyOtherLength) {
  for (const std::string& assigns : {std::string("C8000000"), kDemoAssigns + "00000000",
                                     kDemoAssigns.substr(0, kDemoAssigns.size() - 8)}) {
    SCOPED_TRACE(assigns.size());
    TInputForm form(nullptr);
    try {
      Read(form, InputForm(assigns));
      ADD_FAILURE() << "a wrong key table was accepted";
    } catch (const EReadError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("Unit1.dfm(6): property KelvoInput1.Keyboard.Assigns"),
                std::string::npos)
          << message;
      EXPECT_NE(message.find("a key table is 128 bytes"), std::string::npos) << message;
    }
  }
}

TEST(DirectInputKeys, MapTheUsualKeysToTheWindowLayersScancodes) {
  const std::pair<uint32_t, int> cases[] = {
      {0x1E, SDL_SCANCODE_A},
      {0x30, SDL_SCANCODE_B},
      {0x10, SDL_SCANCODE_Q},
      {0x2C, SDL_SCANCODE_Z},
      {0x02, SDL_SCANCODE_1},
      {0x0B, SDL_SCANCODE_0},
      {0x3B, SDL_SCANCODE_F1},
      {0x44, SDL_SCANCODE_F10},
      {0x57, SDL_SCANCODE_F11},
      {0x58, SDL_SCANCODE_F12},
      {0xC8, SDL_SCANCODE_UP},
      {0xD0, SDL_SCANCODE_DOWN},
      {0xCB, SDL_SCANCODE_LEFT},
      {0xCD, SDL_SCANCODE_RIGHT},
      {0x01, SDL_SCANCODE_ESCAPE},
      {0x1C, SDL_SCANCODE_RETURN},
      {0x9C, SDL_SCANCODE_KP_ENTER},
      {0x39, SDL_SCANCODE_SPACE},
      {0x1D, SDL_SCANCODE_LCTRL},
      {0x9D, SDL_SCANCODE_RCTRL},
      {0x2A, SDL_SCANCODE_LSHIFT},
      {0x36, SDL_SCANCODE_RSHIFT},
      {0x38, SDL_SCANCODE_LALT},
      {0xB8, SDL_SCANCODE_RALT},
      {0x0F, SDL_SCANCODE_TAB},
      {0x0E, SDL_SCANCODE_BACKSPACE},
      {0x52, SDL_SCANCODE_KP_0},
      {0x47, SDL_SCANCODE_KP_7},
      {0x51, SDL_SCANCODE_KP_3},
      {0x4E, SDL_SCANCODE_KP_PLUS},
      {0x4A, SDL_SCANCODE_KP_MINUS},
      {0x37, SDL_SCANCODE_KP_MULTIPLY},
      {0xB5, SDL_SCANCODE_KP_DIVIDE},
      {0x53, SDL_SCANCODE_KP_PERIOD},
      {0xD3, SDL_SCANCODE_DELETE},
      {0xC7, SDL_SCANCODE_HOME},
      {0x56, SDL_SCANCODE_NONUSBACKSLASH},
      {0x64, SDL_SCANCODE_F13},
      {0x8D, SDL_SCANCODE_KP_EQUALS},
      {0xDD, SDL_SCANCODE_APPLICATION},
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

// The demo's component with its key states fed by the test.
class KelvoInputPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    Read(form, InputForm(kDemoAssigns));
    input = form.KelvoInput1;
    input->SetKeyboardReader([this](int* Count) {
      *Count = int(keys.size());
      return keys.data();
    });
    input->OnKeyDown = [this](TObject* Sender, int32_t Slot) { note(Sender, "down", Slot); };
    input->OnKeyUp = [this](TObject* Sender, int32_t Slot) { note(Sender, "up", Slot); };
  }

  void Hold(const std::vector<SDL_Scancode>& Down) {
    keys.fill(0);
    for (SDL_Scancode key : Down) keys[key] = 1;
  }

  TInputForm form{nullptr};
  TKelvoInput* input = nullptr;
  std::array<uint8_t, SDL_NUM_SCANCODES> keys{};
  std::vector<std::string> events;

 private:
  void note(TObject* Sender, const char* What, int32_t Slot) {
    EXPECT_EQ(Sender, input);
    events.push_back(What + std::to_string(Slot));
  }
};

TEST_F(KelvoInputPoll, ReportsTheSlotsWhoseKeysAreDown) {
  input->InitDevice();
  struct Case {
    std::vector<SDL_Scancode> down;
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
  for (const Case& c : cases) {
    Hold(c.down);
    input->Poll();
    EXPECT_EQ(input->SlotsDown(), c.slots);
    for (int32_t slot = -1; slot <= 32; ++slot)
      EXPECT_EQ(input->SlotDown(slot), slot >= 0 && slot < 32 && (c.slots >> slot & 1)) << slot;
  }
}

TEST_F(KelvoInputPoll, RaisesAnEventForEachSlotThatChanged) {
  input->InitDevice();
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

  input->Keyboard()->Enabled = false;
  input->InitDevice();
  input->Poll();
  EXPECT_EQ(input->SlotsDown(), 0u);
  EXPECT_TRUE(events.empty());

  input->Keyboard()->Enabled = true;
  input->InitDevice();
  input->Poll();
  EXPECT_EQ(input->SlotsDown(), 1u);
  // A new device starts with every slot up, so a held key is reported down once more.
  input->InitDevice();
  EXPECT_EQ(input->SlotsDown(), 0u);
  input->Poll();
  EXPECT_EQ(events, (std::vector<std::string>{"down0", "down0"}));
}

}  // namespace
