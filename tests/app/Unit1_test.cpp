// The program's form as it comes out of the stored form data, and its life from creation to a
// signal that closes it.
#include <gtest/gtest.h>

#include <csignal>

#include "app/Unit1.h"
#include "platform/win/testing/WinTest.h"

namespace {

class Unit1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    Application->Initialize();
    Application->SetTitle("Flarwick");
  }
};

TEST_F(Unit1Test, TheStoredFormIsReadAndComesUpRunning) {
  TApplication application;
  TForm1* form = nullptr;
  application.CreateForm(form);

  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption(), "Flarwick");
  EXPECT_EQ(form->Width(), 701);
  EXPECT_EQ(form->Height(), 572);
  EXPECT_EQ(form->Font()->Height(), -11);
  EXPECT_EQ(form->Font()->Name(), "MS Sans Serif");
  RECT outer{};
  GetWindowRect(form->Handle(), &outer);
  EXPECT_EQ(outer, (RECT{192, 114, 192 + 701, 114 + 572}));

  ASSERT_NE(form->KelvoScreen1, nullptr);
  ASSERT_NE(form->KelvoTimer1, nullptr);
  EXPECT_EQ(form->KelvoScreen1->Pool(), plManaged);
  EXPECT_FALSE(form->KelvoScreen1->ZBuffer());
  EXPECT_EQ(form->KelvoTimer1->MinFPS(), 0);
  EXPECT_EQ(form->KelvoTimer1->FPSWarningFrames(), 10);
  // FormCreate brought the screen up, and its OnInit enabled the timer.
  EXPECT_TRUE(form->KelvoScreen1->CanDraw());
  EXPECT_TRUE(form->KelvoTimer1->Enabled());
  EXPECT_TRUE(Application->OnIdle);
}

TEST_F(Unit1Test, SigtermClosesTheMainFormAndTheLoopEnds) {
  TApplication application;
  TForm1* form = nullptr;
  application.CreateForm(form);
  std::raise(SIGTERM);
  application.Run();  // returns once the close request has gone through the queue
  EXPECT_TRUE(application.Terminated());
}

}  // namespace
