// The sprite engine: drawing order, moving and drawing all sprites, ownership, stored settings.
#include <string>
#include <vector>

#include "platform/vcl/FormReader.h"
#include "tests/engine/sprites/SpritesFixture.h"

using Names = std::vector<std::string>;

TEST_F(SpritesTest, InsertKeepsLayersAscendingWithTheNewestFirstWithinALayer) {
  AddProbe("z1", 1);
  AddProbe("z2 first", 2);
  AddProbe("z2 second", 2);
  EXPECT_EQ(Order(), (Names{"z1", "z2 second", "z2 first"}));

  // Constructors insert at layer 0 before SetZ moves the sprite, so build a longer mix.
  AddProbe("z0", 0);
  // Added in mixed order so that sprites have to be inserted at the front, in the middle and at
  // the end.
  AddProbe("z3", 3);
  AddProbe("z1 second", 1);
  AddProbe("z-5", -5);
  EXPECT_EQ(Order(), (Names{"z-5", "z0", "z1 second", "z1", "z2 second", "z2 first", "z3"}));
}

TEST_F(SpritesTest, SetZReinsertsOnlyOnAChange) {
  TProbeSprite* a = AddProbe("a", 1);
  // Goes in front of a, as the newer sprite of the layer.
  TProbeSprite* b = AddProbe("b", 1);
  TProbeSprite* c = AddProbe("c", 2);
  ASSERT_EQ(Order(), (Names{"b", "a", "c"}));

  a->SetZ(1);  // the same layer: a stays behind b
  EXPECT_EQ(Order(), (Names{"b", "a", "c"}));
  c->SetZ(1);  // a new layer: in front of the sprites already there
  EXPECT_EQ(Order(), (Names{"c", "b", "a"}));
  // Layer 2 is empty by now, so b moves behind the remaining layer 1 sprites in the list and is
  // drawn after them.
  b->SetZ(2);
  EXPECT_EQ(Order(), (Names{"c", "a", "b"}));
  EXPECT_EQ(b->FZ, 2);
}

TEST_F(SpritesTest, MoveAndDrawVisitEverySpriteInDrawingOrder) {
  AddProbe("top", 3);
  AddProbe("bottom", -1);
  AddProbe("middle", 1);
  engine->Move(0.25f);
  engine->Draw();
  EXPECT_EQ(journal, (Names{"bottom.Move(0.25)", "middle.Move(0.25)", "top.Move(0.25)",
                            "bottom.Draw", "middle.Draw", "top.Draw"}));
}

TEST_F(SpritesTest, RemovingASpriteDuringMoveRaisesTheListIndexError) {
  TProbeSprite* first = AddProbe("first", 0);
  TProbeSprite* victim = AddProbe("victim", 1);
  AddProbe("last", 2);
  // The victim sits at index 1, so deleting it while index 0 is being moved shifts the last sprite
  // from index 2 to 1. The loop moves it there and then asks for index 2, which no longer exists.
  first->OnMove = [victim] { delete victim; };
  EXPECT_THROW(engine->Move(0.1f), EListError);
  // The count was read once: the last index fell outside the shortened list.
  EXPECT_EQ(journal, (Names{"first.Move(0.10)", "victim.Destroy", "last.Move(0.10)"}));
}

TEST_F(SpritesTest, DestroyingTheEngineFreesEverySpriteLastFirst) {
  AddProbe("a", 0);
  // Killed, so this sprite is on both lists when the engine goes; it must still be destroyed just
  // once.
  AddProbe("b", 1)->Kill();
  AddProbe("c", 2);
  ASSERT_EQ(engine->DeadSprites().Count(), 1);
  delete engine;
  // Cleared because the engine is gone and the fixture's pointer would dangle.
  engine = nullptr;
  EXPECT_EQ(journal, (Names{"c.Destroy", "b.Destroy", "a.Destroy"}));
}

TEST_F(SpritesTest, DestroyingASpriteTakesItOutOfBothLists) {
  TProbeSprite* dead = AddProbe("dead");
  AddProbe("alive");
  dead->Kill();
  // Leaves no entry in the dead list, which would otherwise point at freed memory.
  delete dead;
  EXPECT_EQ(Order(), (Names{"alive"}));
  EXPECT_EQ(engine->DeadSprites().Count(), 0);
}

TEST_F(SpritesTest, DrawAreaIsReadFromTheFormData) {
  // The reader creates components from the class names in the data, so the class has to be
  // registered before reading.
  RegisterClass(TKelvoSprite::StaticClassInfo());
  const std::string data =
      "object Form1: TForm\n"
      "  object Sprites: TKelvoSprite\n"
      "    DrawAreaX1 = -4\n"
      "    DrawAreaY1 = 2\n"
      "    DrawAreaX2 = 799\n"
      "    DrawAreaY2 = 599\n"
      "  end\n"
      "end\n";
  TForm* root = Create<TForm>(nullptr);
  ReadComponentData(*root, {reinterpret_cast<const uint8_t*>(data.data()), data.size()}, "test");
  auto* loaded = dynamic_cast<TKelvoSprite*>(root->FindComponent("Sprites"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->FDrawAreaX1, -4);
  EXPECT_EQ(loaded->FDrawAreaY1, 2);
  EXPECT_EQ(loaded->FDrawAreaX2, 799);
  EXPECT_EQ(loaded->FDrawAreaY2, 599);
  EXPECT_EQ(loaded->FViewX, 0);
  EXPECT_EQ(loaded->Sprites().Count(), 0);
  // The root owns the components read into it, so the loaded engine goes with it.
  delete root;
}
