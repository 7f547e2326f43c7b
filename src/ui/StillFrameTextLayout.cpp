/*
 * Turns a text into glyph quads in stages: the text is cut into tokens, the tokens are measured in
 * font units, a scale is derived from the layout width, the tokens are grouped into lines, and the
 * quads are placed. The stages share the tokens, lines, scale and character count kept in Layout,
 * and later ones read what earlier ones stored, so their order is fixed. Both public overloads run
 * the same template; only the way a character becomes a font code differs.
 */
#include "ui/StillFrameTextLayout.h"

#include "core/log/Logger.h"
#include "ui/FontMetrics.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr int32_t MAX_LAYOUT_WIDTH = 1024;
constexpr int32_t TAB_BLANKS = 8;
constexpr int32_t BLANK = 32;

enum TokenKind : uint8_t {
    TOKEN_WORD,
    TOKEN_BLANKS,
    TOKEN_TAB,
    TOKEN_BREAK,
};

// Covers count characters of the text from start. The width stays in font units; breakLines and
// place multiply it by the scale.
struct Token {
    size_t start = 0;
    int32_t count = 0;
    TokenKind kind = TOKEN_WORD;
    float width = 0.0f;
};

struct Line {
    size_t firstToken = 0;
    int32_t tokens = 0;
    // Scaled: 1.0 is the layout width.
    float width = 0.0f;
};

// A byte is read as signed whether or not plain char is signed on the platform: byte 0xE9 gives
// -23, not 233. Wider characters keep their value.
template <typename Char>
int32_t codeOf(Char c)
{
    if constexpr (sizeof(Char) == 1)
        return static_cast<int32_t>(static_cast<signed char>(c));
    else
        return static_cast<int32_t>(c);
}

// A tab or line break at `i`: the control character itself, or a backslash,
// the letter and a blank (the escape takes two characters; the blank stays).
template <typename Char>
int32_t escapeLength(std::basic_string_view<Char> text, size_t i, Char control, Char letter)
{
    if (text[i] == control)
        return 1;
    // The blank must really follow, so a backslash and letter that end the text stay ordinary word
    // characters.
    if (text[i] == Char('\\') && i + 2 < text.size() && text[i + 1] == letter && text[i + 2] == Char(' '))
        return 2;
    return 0;
}

// Each pass of the outer loop takes at least one character, which is what ends it: the word branch
// is reached only where no blank, tab or break starts.
template <typename Char>
std::vector<Token> tokenize(std::basic_string_view<Char> text)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        Token token;
        token.start = i;
        if (text[i] == Char(' ')) {
            while (i < text.size() && text[i] == Char(' '))
                ++i;
            token.kind = TOKEN_BLANKS;
        } else if (const int32_t tab = escapeLength(text, i, Char('\t'), Char('t')); tab > 0) {
            i += static_cast<size_t>(tab);
            token.kind = TOKEN_TAB;
        } else if (const int32_t line = escapeLength(text, i, Char('\n'), Char('n')); line > 0) {
            i += static_cast<size_t>(line);
            token.kind = TOKEN_BREAK;
        } else {
            while (i < text.size() && text[i] != Char(' ') && escapeLength(text, i, Char('\t'), Char('t')) == 0 &&
                   escapeLength(text, i, Char('\n'), Char('n')) == 0)
                ++i;
        }
        token.count = static_cast<int32_t>(i - token.start);
        tokens.push_back(token);
    }
    return tokens;
}

// Good for one run: measure adds to the token widths and charCount_, and breakLines appends to
// lines_, with nothing reset in between. The text is a view and the request and font are
// references, so they must outlive the object.
template <typename Char>
class Layout {
public:
    Layout(std::basic_string_view<Char> text, const TextLayoutRequest& request)
        : text_(text), request_(request), font_(*request.font)
    {
    }

    bool run(std::vector<StillFrameItemImage>& glyphs, TextLayoutResult& result)
    {
        if (font_.glyphCount() <= 0)
            return logger().error("Font has no glyphs. Cannot setup text");
        tokens_ = tokenize(text_);
        if (tokens_.empty()) {
            // An empty text is laid out as one blank, so it still yields a line and a quad. With
            // no requested width, the blank's extent must then be above zero for the layout to go
            // on.
            text_ = blankText();
            tokens_.push_back(Token {0, 1, TOKEN_BLANKS, 0.0f});
        }
        const float natural = measure(result);
        int32_t width = std::min(request_.width, MAX_LAYOUT_WIDTH);
        const float layoutWidth = width > 0 ? static_cast<float>(width) : natural;
        if (!(layoutWidth > 0.0f))
            return logger().error("Text has no width to lay out in");
        // From here on a line is full at 1.0. With size 1 and a layout width of 512, a token of
        // 128 units takes 0.25; with size 2 it takes 0.5.
        scale_ = request_.size / layoutWidth;
        result.measuredWidth = layoutWidth;
        breakLines();
        result.lines = static_cast<int32_t>(lines_.size());
        result.tokens = static_cast<int32_t>(tokens_.size());
        result.height = static_cast<float>(lines_.size()) * (font_.cellHeight() + font_.lineGap()) * request_.size;
        // Glyphs are placed in fractions of the height.
        if (!(result.height > 0.0f) || !std::isfinite(result.height))
            return logger().error("Text has no height to lay out in");
        place(glyphs, result.height);
        return true;
    }

private:
    static std::basic_string_view<Char> blankText()
    {
        static constexpr Char BLANK_TEXT[] = {Char(' '), Char(0)};
        return {BLANK_TEXT, 1};
    }

    FontGlyph glyphOf(int32_t code) const { return font_.glyph(font_.glyphIndex(code)); }

    // Token widths, then the natural and last-line widths in font units.
    float measure(TextLayoutResult& result)
    {
        const float blankAdvance = glyphOf(BLANK).advance;
        for (size_t t = 0; t < tokens_.size(); ++t) {
            Token& token = tokens_[t];
            FontGlyph last = glyphOf(BLANK);
            if (token.kind == TOKEN_TAB) {
                token.width = blankAdvance * TAB_BLANKS;
            } else {
                for (int32_t c = 0; c < token.count; ++c) {
                    last = glyphOf(codeOf(text_[token.start + static_cast<size_t>(c)]));
                    token.width += last.advance;
                }
            }
            const bool endsLine = t + 1 == tokens_.size() || tokens_[t + 1].kind == TOKEN_BREAK;
            // The last glyph before a break or the end of the text counts by its extent, not its
            // advance: two glyphs of advance 10, the second with extent 8, measure 20 + 8 - 10 =
            // 18. Lines broken later by wrapping keep the full advance.
            if (endsLine)
                token.width += last.extent - last.advance;
            charCount_ += token.count;
        }
        float natural = 0.0f;
        float line = 0.0f;
        for (const Token& token : tokens_) {
            if (token.kind == TOKEN_BREAK) {
                natural = std::max(natural, line);
                line = 0.0f;
            }
            line += token.width;
        }
        result.lastLineWidth = line;
        return std::max(natural, line);
    }

    // Adds each token to exactly one line, in order. place relies on this: it reads a line as
    // consecutive tokens and sizes its output by the character count.
    void breakLines()
    {
        lines_.push_back(Line {});
        for (size_t t = 0; t < tokens_.size(); ++t) {
            const Token& token = tokens_[t];
            const float w = token.width * scale_;
            if (token.kind == TOKEN_BREAK) {
                lines_.push_back(Line {t, 0, 0.0f});
            } else if (lines_.back().width + w > 1.0f) {
                // A token too wide for an empty line is kept whole there, as another empty line
                // would hold it no better. When wrapping, the next line is opened at once, even if
                // no token is left, and counts in the height: a single token of scaled width 1.4
                // gives two lines.
                if (lines_.back().tokens == 0) {
                    add(t, w);
                    if (request_.wrap)
                        lines_.push_back(Line {t + 1, 0, 0.0f});
                    continue;
                }
                if (request_.wrap)
                    lines_.push_back(Line {t, 0, 0.0f});
            }
            add(t, w);
        }
    }

    void add(size_t token, float width)
    {
        Line& line = lines_.back();
        if (line.tokens == 0)
            line.firstToken = token;
        ++line.tokens;
        line.width += width;
    }

    // Gives the line's left edge on a scale of 0 to 1, which place shifts by -0.5. A centred line
    // of width 0.6 starts at 0.2; one wider than 1 starts below 0.
    float lineStart(const Line& line, bool last, float& gap) const
    {
        gap = 0.0f;
        switch (request_.align) {
        case TEXT_ALIGN_RIGHT:
            return 1.0f - line.width;
        case TEXT_ALIGN_CENTER:
            return (1.0f - line.width) * 0.5f;
        // The last line, and lines filled to 0.75 or less, keep their natural spacing. Blank runs
        // count as tokens: word, blanks, word with a total width of 0.8 gets a gap of 0.2 / 2 =
        // 0.1.
        case TEXT_ALIGN_JUSTIFY:
            // A single token has no gap to widen.
            if (!last && line.width > 0.75f && line.tokens > 1)
                gap = std::max(0.0f, (1.0f - line.width) / static_cast<float>(line.tokens - 1));
            return 0.0f;
        default:
            return 0.0f;
        }
    }

    void place(std::vector<StillFrameItemImage>& glyphs, float height)
    {
        glyphs.assign(static_cast<size_t>(charCount_), StillFrameItemImage {0, 0, 0, 0, 0, 0, 0, 0});
        const float size = request_.size;
        const float cell = font_.cellHeight() * size / height;
        const float step = (font_.cellHeight() + font_.lineGap()) * size / height;
        const float lineCount = static_cast<float>(lines_.size());
        float offset = 0.0f;
        if (request_.boxHeight != 0.0f) {
            // Text lower than its box is shifted by the free share: height 100 in a box of 200
            // gives 0.5. An overflowing text is shifted the other way, divided by the line count:
            // height 300 in 200 with 5 lines gives -0.5 / 5 = -0.1.
            offset = 1.0f - height / request_.boxHeight;
            if (offset < 0.0f)
                offset /= lineCount;
        }
        size_t next = 0;
        for (size_t l = 0; l < lines_.size(); ++l) {
            const Line& line = lines_[l];
            float gap = 0.0f;
            float x = lineStart(line, l + 1 == lines_.size(), gap) - 0.5f;
            const float y = offset + static_cast<float>(l) * step;
            for (int32_t t = 0; t < line.tokens; ++t) {
                const Token& token = tokens_[line.firstToken + static_cast<size_t>(t)];
                if (token.kind == TOKEN_BREAK)
                    continue;
                for (int32_t c = 0; c < token.count; ++c) {
                    const bool tab = token.kind == TOKEN_TAB;
                    const FontGlyph glyph = glyphOf(tab ? BLANK : codeOf(text_[token.start + static_cast<size_t>(c)]));
                    StillFrameItemImage& quad = glyphs[next++];
                    quad.x = x + glyph.bearing * scale_;
                    quad.dx = x + (glyph.bearing + font_.cellWidth()) * scale_;
                    quad.y = y - 0.5f;
                    quad.dy = y + cell - 0.5f;
                    quad.sx = glyph.left;
                    quad.sy = glyph.top;
                    quad.sdx = glyph.right;
                    quad.sdy = glyph.bottom;
                    // A tab's characters share its eight blanks.
                    x += tab ? token.width * scale_ / static_cast<float>(token.count) : glyph.advance * scale_;
                }
                x += gap;
            }
        }
    }

    std::basic_string_view<Char> text_;
    const TextLayoutRequest& request_;
    const FontMetrics& font_;
    std::vector<Token> tokens_;
    std::vector<Line> lines_;
    int32_t charCount_ = 0;
    float scale_ = 0.0f;
};

// Clears both outputs before the first check, so a failed layout leaves no glyphs of an earlier
// call behind; place, the last stage, fills them.
template <typename Char>
bool layout(std::basic_string_view<Char> text, const TextLayoutRequest& request,
    std::vector<StillFrameItemImage>& glyphs, TextLayoutResult& result)
{
    result = {};
    glyphs.clear();
    if (!request.font)
        return logger().error("Font not initialized. Cannot setup text");
    return Layout<Char>(text, request).run(glyphs, result);
}

} // namespace

bool layoutText(std::u16string_view text, const TextLayoutRequest& request, std::vector<StillFrameItemImage>& glyphs,
    TextLayoutResult& result)
{
    return layout(text, request, glyphs, result);
}

bool layoutText(std::string_view text, const TextLayoutRequest& request, std::vector<StillFrameItemImage>& glyphs,
    TextLayoutResult& result)
{
    return layout(text, request, glyphs, result);
}

} // namespace kv
