// No text the program shows is written in its code: every label, title, tip, menu item, message and
// painted text comes from the language tables. This reads the program's sources and finds string
// literals handed to the calls that put text on screen.

#include "localization/Localization.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tulvo {

namespace visible_text_literal_test {

struct Token {
    enum class Kind { identifier, literal, punctuation, other };
    Kind kind = Kind::other;
    QString text; // the identifier or punctuation; for a literal, its value with escapes decoded
    int line = 0;
};

QString decodeEscapes(QStringView body)
{
    QString value;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != u'\\' || i + 1 >= body.size()) {
            value += body[i];
            continue;
        }
        const QChar next = body[++i];
        if ((next == u'u' || next == u'U') && i + 4 < body.size()) {
            const int width = next == u'u' ? 4 : 8;
            bool ok = false;
            const uint code = body.mid(i + 1, width).toString().toUInt(&ok, 16);
            if (ok) {
                value += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                i += width;
                continue;
            }
        }
        if (next == u'n' || next == u't') {
            value += u' ';
            continue;
        }
        if (next == u'x') {
            while (i + 1 < body.size() && QStringLiteral("0123456789abcdefABCDEF").contains(body[i + 1]))
                ++i;
            value += u'?';
            continue;
        }
        value += next;
    }
    return value;
}

// The tokens of a C++ source: comments dropped, literals (plain, u, u8, U, L and raw) as one token with
// their value, adjacent literals joined as the compiler joins them.
std::vector<Token> tokenize(const QString& source)
{
    std::vector<Token> tokens;
    int line = 1;
    const qsizetype n = source.size();
    const auto isIdentifierStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    const auto isIdentifierPart = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(source.mid(i, stop - i).count(u'\n'));
            i = stop;
            continue;
        }
        // A literal, with its encoding prefix and raw form.
        qsizetype prefixEnd = i;
        while (prefixEnd < n && prefixEnd - i < 3 && QStringLiteral("uU8LR").contains(source[prefixEnd]))
            ++prefixEnd;
        const QStringView prefix = QStringView(source).mid(i, prefixEnd - i);
        const bool prefixOk = prefix.isEmpty() || prefix == u"u" || prefix == u"U" || prefix == u"L" ||
                              prefix == u"u8" || prefix == u"R" || prefix == u"uR" || prefix == u"UR" ||
                              prefix == u"LR" || prefix == u"u8R";
        if (prefixOk && prefixEnd < n && (source[prefixEnd] == u'"' || source[prefixEnd] == u'\'') &&
            (i == 0 || !isIdentifierPart(source[i - 1]))) {
            const QChar quote = source[prefixEnd];
            const int startLine = line;
            QString value;
            qsizetype j = prefixEnd + 1;
            if (prefix.endsWith(u'R') && quote == u'"') {
                const qsizetype open = source.indexOf(u'(', j);
                const QString delimiter = u')' + source.mid(j, open - j) + u'"';
                const qsizetype close = source.indexOf(delimiter, open + 1);
                const qsizetype stop = close < 0 ? n : close;
                value = source.mid(open + 1, stop - open - 1);
                line += int(value.count(u'\n'));
                j = close < 0 ? n : close + delimiter.size();
            } else {
                const qsizetype bodyStart = j;
                while (j < n && source[j] != quote && source[j] != u'\n') {
                    if (source[j] == u'\\') ++j;
                    ++j;
                }
                value = decodeEscapes(QStringView(source).mid(bodyStart, j - bodyStart));
                ++j;
            }
            // A user-defined literal suffix ("..."_qs, "..."_s) belongs to the literal.
            if (j < n && source[j] == u'_')
                while (j < n && isIdentifierPart(source[j]))
                    ++j;
            i = j;
            if (quote == u'\'') {
                tokens.push_back({Token::Kind::other, QStringLiteral("'c'"), startLine});
            } else if (!tokens.empty() && tokens.back().kind == Token::Kind::literal) {
                tokens.back().text += value;
            } else {
                tokens.push_back({Token::Kind::literal, value, startLine});
            }
            continue;
        }
        if (isIdentifierStart(c)) {
            qsizetype j = i;
            while (j < n && isIdentifierPart(source[j]))
                ++j;
            tokens.push_back({Token::Kind::identifier, source.mid(i, j - i), line});
            i = j;
            continue;
        }
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && (isIdentifierPart(source[j]) || source[j] == u'.' || source[j] == u'\''))
                ++j;
            tokens.push_back({Token::Kind::other, source.mid(i, j - i), line});
            i = j;
            continue;
        }
        if (c == u':' && i + 1 < n && source[i + 1] == u':') {
            tokens.push_back({Token::Kind::punctuation, QStringLiteral("::"), line});
            i += 2;
            continue;
        }
        if (c == u'-' && i + 1 < n && source[i + 1] == u'>') {
            tokens.push_back({Token::Kind::punctuation, QStringLiteral("->"), line});
            i += 2;
            continue;
        }
        tokens.push_back({Token::Kind::punctuation, QString(c), line});
        ++i;
    }
    return tokens;
}

bool isPunctuation(const Token& token, QStringView text)
{
    return token.kind == Token::Kind::punctuation && token.text == text;
}

// Index of the token that closes the bracket opened at `open`, or the end.
std::size_t closing(const std::vector<Token>& tokens, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Kind::punctuation) continue;
        const QString& t = tokens[i].text;
        if (t == u"(" || t == u"[" || t == u"{") ++depth;
        if (t == u")" || t == u"]" || t == u"}") {
            if (--depth == 0) return i;
        }
    }
    return tokens.size();
}

struct Range {
    std::size_t begin;
    std::size_t end;
};

// The arguments of the call whose "(" is at `open`: ranges of tokens between top-level commas.
std::vector<Range> arguments(const std::vector<Token>& tokens, std::size_t open)
{
    std::vector<Range> result;
    const std::size_t close = closing(tokens, open);
    std::size_t start = open + 1;
    int depth = 0;
    for (std::size_t i = open + 1; i < close; ++i) {
        const Token& token = tokens[i];
        if (token.kind != Token::Kind::punctuation) continue;
        if (token.text == u"(" || token.text == u"[" || token.text == u"{" || token.text == u"<") ++depth;
        if (token.text == u")" || token.text == u"]" || token.text == u"}" || token.text == u">") --depth;
        if (token.text == u"," && depth == 0) {
            result.push_back({start, i});
            start = i + 1;
        }
    }
    if (start < close) result.push_back({start, close});
    return result;
}

// Wrappers that make a literal a QString without changing what it says.
const QSet<QString>& literalWrappers()
{
    static const QSet<QString> names{QStringLiteral("QStringLiteral"),
                                     QStringLiteral("QString"),
                                     QStringLiteral("QLatin1String"),
                                     QStringLiteral("QLatin1StringView"),
                                     QStringLiteral("QStringView"),
                                     QStringLiteral("fromUtf8"),
                                     QStringLiteral("fromLatin1"),
                                     QStringLiteral("fromUtf16"),
                                     QStringLiteral("tr"),
                                     QStringLiteral("QObject"),
                                     QStringLiteral("QCoreApplication"),
                                     QStringLiteral("translate"),
                                     QStringLiteral("u8"),
                                     QStringLiteral("QByteArray"),
                                     QStringLiteral("QT_TR_NOOP")};
    return names;
}

// The literals an argument shows as text: the literal terms of its top level (split at "+", "?" and
// ":"), each a literal alone or inside the wrappers above, maybe followed by ".arg(...)" and the like.
// A literal inside any other call (a key handed to the localizer, an icon's name) is not shown.
std::vector<const Token*> shownLiterals(const std::vector<Token>& tokens, Range argument)
{
    std::vector<const Token*> result;
    std::size_t termStart = argument.begin;
    const auto endTerm = [&](std::size_t termEnd) {
        // Skip the wrappers: identifiers, "::" and "(" before the literal.
        std::size_t i = termStart;
        while (i < termEnd && (tokens[i].kind == Token::Kind::identifier || isPunctuation(tokens[i], u"::") ||
                               isPunctuation(tokens[i], u"("))) {
            if (tokens[i].kind == Token::Kind::identifier && !literalWrappers().contains(tokens[i].text))
                return;
            ++i;
        }
        if (i < termEnd && tokens[i].kind == Token::Kind::literal) result.push_back(&tokens[i]);
    };
    int depth = 0;
    for (std::size_t i = argument.begin; i < argument.end; ++i) {
        const Token& token = tokens[i];
        if (token.kind != Token::Kind::punctuation) continue;
        if (token.text == u"(" || token.text == u"[" || token.text == u"{") ++depth;
        if (token.text == u")" || token.text == u"]" || token.text == u"}") --depth;
        if (depth == 0 && (token.text == u"+" || token.text == u"?" || token.text == u":")) {
            endTerm(i);
            termStart = i + 1;
        }
    }
    endTerm(argument.end);
    return result;
}

// Calls that put text on screen, and which of their arguments may be that text (every one, unless
// listed).
struct TextCall {
    QString name;
    // Argument positions that may hold text; empty: all.
    std::vector<std::size_t> positions;
    // The class the call must be qualified with ("QMessageBox::warning"); empty: any call.
    QString qualifier = {};
};

const std::vector<TextCall>& textCalls()
{
    static const std::vector<TextCall> calls{
        {QStringLiteral("setText"), {}},
        {QStringLiteral("setWindowTitle"), {}},
        {QStringLiteral("setToolTip"), {}},
        {QStringLiteral("setPlaceholderText"), {}},
        {QStringLiteral("setStatusTip"), {}},
        {QStringLiteral("setWhatsThis"), {}},
        {QStringLiteral("setTitle"), {}},
        {QStringLiteral("setLabelText"), {}},
        {QStringLiteral("setInformativeText"), {}},
        {QStringLiteral("setDetailedText"), {}},
        {QStringLiteral("setTabText"), {}},
        {QStringLiteral("setTabToolTip"), {}},
        {QStringLiteral("setItemText"), {}},
        {QStringLiteral("setButtonText"), {}},
        {QStringLiteral("setPrefix"), {}},
        {QStringLiteral("setSuffix"), {}},
        {QStringLiteral("setSpecialValueText"), {}},
        {QStringLiteral("showMessage"), {}},
        {QStringLiteral("showText"), {}},
        {QStringLiteral("drawText"), {}},
        {QStringLiteral("addAction"), {0, 1}},
        {QStringLiteral("addMenu"), {0, 1}},
        {QStringLiteral("addTab"), {}},
        {QStringLiteral("insertTab"), {}},
        {QStringLiteral("addSection"), {0, 1}},
        {QStringLiteral("addItems"), {}},
        // A combo box's item: its text first (after an icon); the value after it is data.
        {QStringLiteral("addItem"), {0}},
        {QStringLiteral("insertItem"), {1}},
        // Message boxes: QMessageBox::information(parent, title, text, ...) and the like.
        {QStringLiteral("information"), {}, QStringLiteral("QMessageBox")},
        {QStringLiteral("warning"), {}, QStringLiteral("QMessageBox")},
        {QStringLiteral("critical"), {}, QStringLiteral("QMessageBox")},
        {QStringLiteral("question"), {}, QStringLiteral("QMessageBox")},
        {QStringLiteral("about"), {}, QStringLiteral("QMessageBox")},
        {QStringLiteral("getText"), {1, 2}, QStringLiteral("QInputDialog")},
        {QStringLiteral("getItem"), {1, 2}, QStringLiteral("QInputDialog")},
        {QStringLiteral("getInt"), {1, 2}, QStringLiteral("QInputDialog")},
        {QStringLiteral("getOpenFileName"), {1}, QStringLiteral("QFileDialog")},
        {QStringLiteral("getSaveFileName"), {1}, QStringLiteral("QFileDialog")},
        {QStringLiteral("getExistingDirectory"), {1}, QStringLiteral("QFileDialog")},
    };
    return calls;
}

// Widgets and objects whose constructor takes their text.
const QSet<QString>& textConstructors()
{
    static const QSet<QString> names{QStringLiteral("QLabel"),          QStringLiteral("QPushButton"),
                                     QStringLiteral("QCheckBox"),       QStringLiteral("QRadioButton"),
                                     QStringLiteral("QGroupBox"),       QStringLiteral("QAction"),
                                     QStringLiteral("QMenu"),           QStringLiteral("QToolButton"),
                                     QStringLiteral("QMessageBox"),     QStringLiteral("QCommandLinkButton"),
                                     QStringLiteral("QListWidgetItem"), QStringLiteral("QTreeWidgetItem"),
                                     QStringLiteral("QStandardItem"),   QStringLiteral("QProgressDialog")};
    return names;
}

struct Finding {
    QString file;
    int line = 0;
    QString call;
    QString literal;
};

// Text that no language writes differently: nothing but symbols, digits, punctuation and spaces
// ("×", "→", "…", "●", "·", "%1 / %2", "50%").
bool isWordless(const QString& literal)
{
    QString withoutConversions = literal;
    // "%1", "%@", "%d", "%lld", "%.1f": conversions, not words.
    static const QRegularExpression conversion(QStringLiteral(R"(%(\d+\$)?(\.\d+)?l{0,2}[@diufgs]|%\d+)"));
    withoutConversions.remove(conversion);
    return std::ranges::none_of(withoutConversions, [](QChar c) { return c.isLetter(); });
}

std::vector<Finding> findLiterals(const QString& file, const QString& source)
{
    std::vector<Finding> findings;
    const std::vector<Token> tokens = tokenize(source);
    const auto report = [&](const QString& call, const std::vector<Token>& all, Range argument) {
        for (const Token* literal : shownLiterals(all, argument)) {
            if (isWordless(literal->text)) continue;
            findings.push_back({file, literal->line, call, literal->text});
        }
    };
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind != Token::Kind::identifier) continue;
        // A call: name(...).
        if (isPunctuation(tokens[i + 1], u"(")) {
            const auto call = std::ranges::find(textCalls(), token.text, &TextCall::name);
            const bool qualified =
                call != textCalls().end() &&
                (call->qualifier.isEmpty() ||
                 (i >= 2 && isPunctuation(tokens[i - 1], u"::") && tokens[i - 2].text == call->qualifier));
            if (qualified) {
                // A definition or declaration of a function of that name is no call.
                static const QSet<QString> beforeCalls{QStringLiteral("return"), QStringLiteral("else"),
                                                       QStringLiteral("co_return")};
                const bool declaration = i > 0 && tokens[i - 1].kind == Token::Kind::identifier &&
                                         !beforeCalls.contains(tokens[i - 1].text);
                if (!declaration) {
                    const std::vector<Range> args = arguments(tokens, i + 1);
                    for (std::size_t position = 0; position < args.size(); ++position) {
                        if (!call->positions.empty() &&
                            std::ranges::find(call->positions, position) == call->positions.end()) {
                            // An icon first moves the text one place on.
                            const bool afterIcon =
                                position == call->positions.front() + 1 && position > 0 &&
                                std::any_of(tokens.begin() + std::ptrdiff_t(args[position - 1].begin),
                                            tokens.begin() + std::ptrdiff_t(args[position - 1].end),
                                            [](const Token& t) {
                                                return t.kind == Token::Kind::identifier &&
                                                       t.text.contains(u"icon", Qt::CaseInsensitive);
                                            });
                            if (!afterIcon) continue;
                        }
                        report(token.text, tokens, args[position]);
                    }
                }
            }
        }
        // A constructor: QLabel(...), new QLabel(...), QLabel name(...), QLabel name{...}.
        // Not a base class ("public QLabel {") nor a qualified name ("QLabel::setText").
        static const QSet<QString> beforeBases{QStringLiteral("public"), QStringLiteral("protected"),
                                               QStringLiteral("private"), QStringLiteral("class"),
                                               QStringLiteral("struct")};
        if (textConstructors().contains(token.text) &&
            (i == 0 || (!isPunctuation(tokens[i - 1], u"::") && !beforeBases.contains(tokens[i - 1].text)))) {
            std::size_t open = i + 1;
            const bool named = tokens[open].kind == Token::Kind::identifier && open + 1 < tokens.size();
            if (named) ++open;
            if (isPunctuation(tokens[open], u"(") || (named && isPunctuation(tokens[open], u"{"))) {
                for (const Range& argument : arguments(tokens, open))
                    report(token.text, tokens, argument);
            }
        }
    }
    return findings;
}

// Literals that stay, each with its reason. Matched by the file's path under src/ and the literal.
struct Exception {
    const char* file;
    const char* literal;
    const char* reason;
};

const std::vector<Exception>& exceptions()
{
    static const std::vector<Exception> list{
        {"syncsettings/SyncKeySetup.cpp", "XXXX-XXXX-XXXX-…",
         "the shape of a sync key, the same in every language"},
        {"liveoverlay/LiveCanvasWheel.cpp", "A", "the sample glyph of the text tool's font size, not a word"},
    };
    return list;
}

// The keys of the English table: a literal that is one stands for its own text where no localizer was
// handed in, as a key missing from every table shows.
const LocalizationManager::Table& englishKeys()
{
    static const LocalizationManager::Table table = LocalizationManager::loadTable(
        QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
                        QStringLiteral("/../../resources/Localization/en.json")));
    return table;
}

bool excepted(const Finding& finding)
{
    if (englishKeys().contains(finding.literal)) return true;
    return std::ranges::any_of(exceptions(), [&](const Exception& exception) {
        return finding.file == QString::fromUtf8(exception.file) &&
               finding.literal == QString::fromUtf8(exception.literal);
    });
}

QString sourceFolder()
{
    // This file lies in <repository>/tests/localization.
    return QDir::cleanPath(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
                           QStringLiteral("/../../src"));
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace visible_text_literal_test

TEST(VisibleTextLiteralTest, NoSourceShowsALiteralText)
{
    using namespace visible_text_literal_test;
    const QDir sources(sourceFolder());
    ASSERT_TRUE(sources.exists()) << utf8(sources.path());
    std::vector<Finding> findings;
    std::size_t files = 0;
    QDirIterator it(sources.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << utf8(path);
        ++files;
        for (Finding& finding :
             findLiterals(sources.relativeFilePath(path), QString::fromUtf8(file.readAll()))) {
            if (!excepted(finding)) findings.push_back(std::move(finding));
        }
    }
    EXPECT_GT(files, 100u) << "the sources were not found";
    ASSERT_FALSE(englishKeys().isEmpty());
    std::ranges::sort(findings, {}, [](const Finding& f) { return std::pair(f.file, f.line); });
    QStringList lines;
    for (const Finding& finding : findings)
        lines << QStringLiteral("%1:%2: %3(\"%4\")")
                     .arg(finding.file)
                     .arg(finding.line)
                     .arg(finding.call, finding.literal);
    EXPECT_TRUE(findings.empty())
        << findings.size()
        << " literal texts; give each a key in en.json and show it through the localizer:\n  "
        << utf8(lines.join(QStringLiteral("\n  ")));
    // Every exception still names a literal that is there: a stale one would hide a new literal.
    for (const Exception& exception : exceptions()) {
        QFile file(sources.filePath(QString::fromUtf8(exception.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << exception.file;
        const auto found = findLiterals(QString::fromUtf8(exception.file), QString::fromUtf8(file.readAll()));
        EXPECT_TRUE(std::ranges::any_of(found, [&](const Finding& f) { return excepted(f); }))
            << exception.file << ": " << exception.literal << " is no longer there";
    }
}

// The search itself, over small sources: what it must find, and what it must leave.
struct LiteralCase {
    const char* name;
    const char* source;
    std::vector<std::string> expected; // "call:literal", in order
};

class VisibleTextLiteralSearchTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(VisibleTextLiteralSearchTest, FindsTheShownLiterals)
{
    const LiteralCase& check = GetParam();
    std::vector<std::string> found;
    for (const auto& finding :
         visible_text_literal_test::findLiterals(u"x.cpp"_qs, QString::fromUtf8(check.source)))
        found.push_back(visible_text_literal_test::utf8(finding.call + u':' + finding.literal));
    EXPECT_EQ(found, check.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, VisibleTextLiteralSearchTest,
    ::testing::Values(LiteralCase{"setters",
                                  R"src(label->setText(QStringLiteral("Hello"));
                       window.setWindowTitle(u"Tulvo"_qs);
                       field->setPlaceholderText("Search");
                       button->setToolTip(QString::fromUtf8("Copy") + u" " + texts.text(u"x"_qs));
                       item->setText(0, QStringLiteral("Name"));
                       box.setInformativeText(tr("Really?"));)src",
                                  {"setText:Hello", "setWindowTitle:Tulvo", "setPlaceholderText:Search",
                                   "setToolTip:Copy", "setText:Name", "setInformativeText:Really?"}},
                      LiteralCase{"constructors and menus",
                                  R"src(auto* a = new QLabel(QStringLiteral("Status"), this);
                       QPushButton ok("OK");
                       QCheckBox box{u"Enabled"_qs};
                       menu->addAction(QIcon::fromTheme(u"edit-copy"_qs), QStringLiteral("Copy"));
                       menu->addAction(QStringLiteral("Paste"), this, [] {});
                       tabs->addTab(page, QStringLiteral("General"));
                       QMessageBox::warning(this, QStringLiteral("Error"), QStringLiteral("It failed"));
                       log.warning(QStringLiteral("Not shown"));)src",
                                  {"QLabel:Status", "QPushButton:OK", "QCheckBox:Enabled", "addAction:Copy",
                                   "addAction:Paste", "addTab:General", "warning:Error",
                                   "warning:It failed"}},
                      LiteralCase{"painted and formatted",
                                  R"src(painter.drawText(rect, Qt::AlignCenter, QStringLiteral("No preview"));
                       painter.drawText(point, QStringLiteral("%1 clips").arg(count));
                       label->setText(on ? QStringLiteral("On") : texts.text(u"off"_qs));)src",
                                  {"drawText:No preview", "drawText:%1 clips", "setText:On"}},
                      LiteralCase{"keys, symbols, data and comments are left",
                                  R"src(label->setText(texts.text(QStringLiteral("panel.search")));
                       label->setText(L(u"panel.search"));
                       close->setText(QStringLiteral("\u00D7"));
                       arrow->setText(u"→"_qs);
                       count->setText(QStringLiteral("%1 / %2").arg(a).arg(b));
                       label->setText(QString());
                       label->setText({});
                       combo->addItem(texts.text(u"x"_qs), QStringLiteral("value"));
                       // label->setText("commented out");
                       /* window->setWindowTitle("old"); */
                       const char* raw = R"x(setText("inside a raw literal"))x";
                       QChar quote = '"'; label->setText(name);
                       void setText(const QString& text);
                       QLabel::setText(text);
                       class Badge : public QLabel { Badge() { setText(texts.text(u"badge"_qs)); } };)src",
                                  {}}),
    [](const ::testing::TestParamInfo<LiteralCase>& info) {
        std::string name = info.param.name;
        std::ranges::replace(name, ' ', '_');
        std::erase(name, ',');
        return name;
    });

} // namespace tulvo
