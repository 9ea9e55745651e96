/*
 * Checks text from bytes to lines: UTF-8 decoding, then the font's widths, then how Text measures
 * and wraps with them. Expected widths are mostly taken from the font itself instead of fixed
 * numbers, so the tests compare relations such as one string against another. The font tests
 * cannot run without the installed font, and their setup fails with a message naming it.
 */
#include "UiFixture.h"
#include "engine/ui/Font.h"

namespace kal::test {
namespace {

TEST(Utf8, DecodesPortugueseLettersAndReplacesBrokenBytes) {
    // Each byte that cannot be decoded becomes one replacement character, so the three-byte
    // surrogate gives three of them and decoding resumes at the next good byte.
    const struct {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"não", U"não"},
        {"Tarefa não concluída!", U"Tarefa não concluída!"},
        {"ç€😀", U"ç€😀"},
        {"a\xC3", U"a\uFFFD"},                    // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong "/"
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xFF!", U"\uFFFD!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
        // Broken input cannot round-trip, since a replacement character encodes to its own three
        // bytes and not to the ones it stands for.
        if (c.out.find(U'\uFFFD') == std::u32string::npos) {
            EXPECT_EQ(EncodeUtf8(c.out), c.in);
        }
    }
}

class TextTest : public UiTest {
protected:
    void SetUp() override {
        font = Font::Get();
        ASSERT_NE(font, nullptr) << "DejaVu Sans (fonts-dejavu-core) is needed";
    }
    Text* MakeText(const std::string& s, float width, int size = 20) {
        GameObject* canvas = MakeCanvas();
        RectTransform* rt = MakeRect(canvas, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {width, 40});
        auto* t = rt->gameObject->AddComponent<Text>();
        t->text = s;
        t->fontSize = size;
        return t;
    }
    Font* font = nullptr;
};

TEST_F(TextTest, AccentedLettersMeasureAsOneGlyphEach) {
    for (const char* s : {"Concluindo entrega...", "Tarefa não concluída!"}) {
        const std::u32string cps = DecodeUtf8(s);
        float sum = 0;
        for (char32_t cp : cps) sum += font->Advance(cp, 20);
        const float w = font->MeasureLine(s, 20);
        EXPECT_GT(w, 0) << s;
        EXPECT_NEAR(w, sum, 0.03f * sum) << s << ": width is the advances of its letters (kerning aside)";
    }
    // An accented letter is as wide as its plain letter in this font, not two broken bytes.
    EXPECT_FLOAT_EQ(font->MeasureLine("ã", 20), font->MeasureLine("a", 20));
    EXPECT_FLOAT_EQ(font->MeasureLine("í", 20), font->MeasureLine("i", 20));
    EXPECT_NEAR(font->MeasureLine("Tarefa não concluída!", 20), font->MeasureLine("Tarefa nao concluida!", 20), 1.0f);
    // Twice the size, twice the width (within hinting).
    const float w20 = font->MeasureLine("Concluindo entrega...", 20);
    EXPECT_NEAR(font->MeasureLine("Concluindo entrega...", 40), 2 * w20, 0.05f * w20);
}

TEST_F(TextTest, PreferredSizeCountsLinesAndBoldIsWider) {
    // The rectangle is far wider than the text, so wrapping cannot affect the measured size.
    Text* t = MakeText("Tarefa não concluída!", 1000);
    const Vec2 one = t->PreferredSize();
    EXPECT_NEAR(one.x, font->MeasureLine("Tarefa não concluída!", 20), 1e-3);
    t->text = "Tarefa não concluída!\nConcluindo entrega...";
    const Vec2 two = t->PreferredSize();
    EXPECT_NEAR(two.y - one.y, 20, 1e-3) << "one more line of fontSize * lineSpacing";
    EXPECT_GE(two.x, one.x);
    t->text = "Tarefa não concluída!";
    t->bold = true;
    EXPECT_GT(t->PreferredWidth(), one.x);
}

TEST_F(TextTest, WrappingBreaksAtSpacesToFitTheWidth) {
    // Two spare units let the first two words fit but not the third. The space at the break
    // belongs to neither line.
    const float wTarefaNao = font->MeasureLine("Tarefa não", 20);
    Text* t = MakeText("Tarefa não concluída!", wTarefaNao + 2);
    EXPECT_EQ(t->Lines(), (std::vector<std::string>{"Tarefa não", "concluída!"}));
    t->wrap = false;
    EXPECT_EQ(t->Lines(), (std::vector<std::string>{"Tarefa não concluída!"}));
    t->wrap = true;
    t->text = "a\n\nb";
    // An empty line between two breaks is kept as a line of its own.
    EXPECT_EQ(t->Lines(), (std::vector<std::string>{"a", "", "b"}));
    // A word wider than the line breaks between letters instead of overflowing or looping.
    t->GetComponent<RectTransform>()->sizeDelta.x = font->MeasureLine("Concl", 20) + 1;
    t->text = "Concluindo";
    const auto lines = t->Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Concl");
    std::string joined;
    for (const auto& l : lines) joined += l;
    EXPECT_EQ(joined, "Concluindo");
    // A rectangle narrower than one letter still ends.
    t->GetComponent<RectTransform>()->sizeDelta.x = 1;
    // Each line takes at least one letter even when it does not fit, so the ten letters give ten
    // lines. The 40-unit height does not cut the list.
    EXPECT_EQ(t->Lines().size(), 10u);
}

}  // namespace
}  // namespace kal::test
