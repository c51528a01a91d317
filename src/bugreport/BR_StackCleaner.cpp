/*
 * Rewrites stack frames in two steps. FrameFromDemangled turns a C++ signature into a coded frame
 * with the help of DottedName and TypeCode, and CleanMangledFunction reads a coded frame into one
 * line, using ParseParams for the types. CleanFrames runs both steps over a list and leaves out
 * the frames that come back empty. The two halves must agree on the code letters and flag
 * characters: what TypeCode writes, ParseParams has to read, and names must not carry a character
 * that the reader takes as a flag.
 */
#include "bugreport/BR_StackCleaner.h"

#include "platform/Errors.h"

#include <QHash>
#include <QRegularExpression>

namespace BR_StackCleaner {

namespace {

// Takes the place of a frame that cannot be read, so one bad frame does not cost the report its
// other lines.
const QString OutOfBoundsText = QStringLiteral("BR_StackCleaner.CleanMangledFunction threw an OutOfBoundsException");

// The frames below the program's own code: the application's construction, the old runtime's
// two start-up names, the process entry and the event loop.
const QStringList SkipList = {QStringLiteral("App.App%%&i4p"), QStringLiteral("_NewAppInstance"), QStringLiteral("_Main"),
                              QStringLiteral("% main"), QStringLiteral("QCoreApplication.exec%%")};

[[noreturn]] void OutOfBounds()
{
    // CleanMangledFunction catches this and gives the fixed text; a direct caller of ParseParams
    // gets the exception.
    throw OutOfBoundsError(QStringLiteral("A stack frame names a type that is not there."));
}

int DigitValue(QChar character)
{
    // A character that is not a digit counts as 0, so a size code such as "ix" gives "int0" and no
    // error.
    return character.isDigit() ? character.digitValue() : 0;
}

bool Is(QChar character, char letter)
{
    // Only the character is lowered, so the letter must be passed in lower case. Codes match in
    // either case: "A1s" and "a1s" read the same.
    return character.toLower() == QLatin1Char(letter);
}

} // namespace

QStringList ParseParams(const QString& codes)
{
    // One character at a time drives the state. Letters unknown in Start are passed over, which is
    // how the "p" written by TypeCode drops a parameter. For "&i4A1s", "&" notes position 0, "i4"
    // adds int32, "A1" notes position 1 and "s" adds string; the marks then give "byref int32" and
    // "string()".
    enum class State { Start, ObjectName, SignedSize, UnsignedSize, FloatSize, ArrayDimensions };
    QStringList types;
    QString objectName;
    // A mark stands before its type, so the position noted is the count of types so far, which is
    // the index the next type will get.
    QList<std::pair<qsizetype, int>> arrays;   // position, dimensions
    QList<qsizetype> byReference;
    State state = State::Start;
    for (const QChar character : codes) {
        switch (state) {
        case State::Start:
            if (Is(character, 'i'))
                state = State::SignedSize;
            else if (Is(character, 'u'))
                state = State::UnsignedSize;
            else if (Is(character, 'o'))
                state = State::ObjectName;
            else if (Is(character, 'b'))
                types << QStringLiteral("boolean");
            else if (Is(character, 's'))
                types << QStringLiteral("string");
            else if (Is(character, 'f'))
                state = State::FloatSize;
            else if (Is(character, 'c'))
                types << QStringLiteral("color");
            else if (Is(character, 'a'))
                state = State::ArrayDimensions;
            else if (character == QLatin1Char('&'))
                byReference << types.size();
            break;
        // The first ">" ends the name, so a name must not hold angle brackets of its own. A name
        // that is never closed adds no type.
        case State::ObjectName:
            if (character == QLatin1Char('>')) {
                types << objectName;
                objectName.clear();
                state = State::Start;
            } else if (character != QLatin1Char('<')) {
                objectName += character;
            }
            break;
        case State::SignedSize:
        case State::UnsignedSize:
            // The digit is a size in bytes and the readable name gives bits: "i4" becomes int32
            // and "u1" becomes uint8.
            types << (state == State::SignedSize ? QStringLiteral("int") : QStringLiteral("uint"))
                         + QString::number(DigitValue(character) * 8);
            state = State::Start;
            break;
        // Sizes other than 4 and 8 add no type.
        case State::FloatSize:
            if (character == QLatin1Char('4'))
                types << QStringLiteral("single");
            else if (character == QLatin1Char('8'))
                types << QStringLiteral("double");
            state = State::Start;
            break;
        case State::ArrayDimensions:
            arrays.append({types.size(), DigitValue(character)});
            state = State::Start;
            break;
        }
    }
    // Marks are applied after the whole run is read, when their types exist. Two dimensions give
    // one comma, so "A2i4" becomes "int32(,)"; a count of 0 or 1 gives "()". A mark at the end of
    // the run, as in "i4&", has no type and throws.
    for (const auto& [position, dimensions] : arrays) {
        if (position >= types.size())
            OutOfBounds();
        types[position] += QLatin1Char('(') + QString(std::max(dimensions - 1, 0), QLatin1Char(',')) + QLatin1Char(')');
    }
    // Applied after the arrays, though the order does not matter: one adds at the end of the text
    // and the other at the front.
    for (const qsizetype position : byReference) {
        if (position >= types.size())
            OutOfBounds();
        types[position].prepend(QStringLiteral("byref "));
    }
    return types;
}

QString CleanMangledFunction(const QString& frame)
{
    // The whole frame must match. The entries with two "%" signs need this list, since they would
    // otherwise be read as signatures; the others have fewer than three fields and would be
    // dropped below anyway.
    if (SkipList.contains(frame))
        return QString();
    const QStringList fields = frame.split(QLatin1Char('%'));
    if (fields.size() < 3)
        return QString();
    try {
        // For "BR_clsBugReporter.ErrorMessage%i8%o<BR_clsBugReporter>ss" the result is int64 and
        // the parameters are the class and two strings. The class equals the part of the name
        // before the first dot and is removed, which leaves "Function
        // BR_clsBugReporter.ErrorMessage( string, string ) as int64".
        QString name = fields.at(0);
        QString resultType;
        if (!fields.at(1).isEmpty()) {
            const QStringList result = ParseParams(fields.at(1));
            if (result.isEmpty())
                OutOfBounds();
            resultType = result.last();
        }
        QStringList parameters = ParseParams(fields.at(2));

        // A flag that labels a parameter makes no sense without one, so an empty list ends in the
        // fixed out-of-bounds text.
        auto requireParameter = [&] {
            if (parameters.isEmpty())
                OutOfBounds();
        };
        if (!name.contains(QLatin1Char('$'))) {
            // A method's first parameter is its own object.
            if (!parameters.isEmpty()
                && parameters.first().compare(name.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0)
                parameters.removeFirst();
        } else {
            // With "$" the first parameter is the extended value. It is kept and labelled even
            // when its type equals the start of the name.
            requireParameter();
            parameters.first().prepend(QStringLiteral("extends "));
            name.remove(QLatin1Char('$'));
        }
        // This flag and "*" both label the last parameter, and the later one goes in front: a name
        // with both gives "paramarray assigns string" for a last string.
        if (name.contains(QLatin1Char('='))) {
            requireParameter();
            parameters.last().prepend(QStringLiteral("assigns "));
            name.remove(QLatin1Char('='));
        }
        if (name.contains(QLatin1Char('*'))) {
            requireParameter();
            parameters.last().prepend(QStringLiteral("paramarray "));
            name.remove(QLatin1Char('*'));
        }
        QString kind = resultType.isEmpty() ? QStringLiteral("Sub") : QStringLiteral("Function");
        // Replaces Sub or Function, but a result type is still added at the end of the line.
        if (name.contains(QLatin1Char('#'))) {
            kind = QStringLiteral("Event");
            name.remove(QLatin1Char('#'));
        }

        QString line = kind + QLatin1Char(' ') + name;
        line += parameters.isEmpty() ? QStringLiteral("()")
                                     : QStringLiteral("( ") + parameters.join(QStringLiteral(", ")) + QStringLiteral(" )");
        if (!resultType.isEmpty())
            line += QStringLiteral(" as ") + resultType;
        return line;
    } catch (const OutOfBoundsError&) {
        return OutOfBoundsText;
    }
}

// ---- From demangled C++ frames ----

namespace {

// Splits at the separator where no bracket of <>, () or [] is open.
QStringList SplitTopLevel(const QString& text, QChar separator)
{
    // Split at commas, "QMap<int, QString>, int" gives "QMap<int, QString>" and " int"; the space
    // stays for the caller to trim. Empty pieces are kept, so an empty text gives one empty part.
    // The depth stops at 0, so a stray closing bracket cannot hide later separators.
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        if (character == QLatin1Char('<') || character == QLatin1Char('(') || character == QLatin1Char('['))
            ++depth;
        else if (character == QLatin1Char('>') || character == QLatin1Char(')') || character == QLatin1Char(']'))
            depth = std::max(depth - 1, 0);
        else if (character == separator && depth == 0) {
            parts << text.mid(start, index - start);
            start = index + 1;
        }
    }
    parts << text.mid(start);
    return parts;
}

QString WithoutTemplateArguments(const QString& text)
{
    // Nested brackets are counted, so "QHash<int, QList<int>>::find" becomes "QHash::find".
    QString plain;
    int depth = 0;
    for (const QChar character : text) {
        if (character == QLatin1Char('<'))
            ++depth;
        else if (character == QLatin1Char('>'))
            depth = std::max(depth - 1, 0);
        else if (depth == 0)
            plain += character;
    }
    return plain;
}

// A C++ name as a dotted name without the characters the coded form reads as flags.
QString DottedName(QString name)
{
    // Lambdas are replaced first, while their braces, parameter list and number are still whole.
    // "ns::Foo<int>::{lambda(int)#1}::operator()" becomes "ns.Foo.lambda.operator()". A "#" left
    // in the name would make the reader call the frame an event, and a "%" would shift its fields.
    static const QRegularExpression lambda(QStringLiteral("\\{lambda\\([^{}]*\\)#\\d+\\}"));
    name.replace(lambda, QStringLiteral("lambda"));
    name.replace(QLatin1String("(anonymous namespace)"), QLatin1String("anonymous"));
    name = WithoutTemplateArguments(name).replace(QStringLiteral("::"), QStringLiteral("."));
    for (const char flag : {'$', '=', '*', '#', '%', '<', '>'})
        name.remove(QLatin1Char(flag));
    return name.simplified().remove(QLatin1Char(' '));
}

QString TypeCode(QString type)
{
    // Gives the code of one parameter type: "QString const&" becomes "s", "int&" becomes "&i4" and
    // "QList<int>&" becomes "&A1i4". Types with no readable form give "p", and the parameter is
    // then missing from the finished line.
    type = type.trimmed();
    QString prefix;
    if (type.endsWith(QLatin1Char('&')) && !type.endsWith(QLatin1String("&&"))) {
        type.chop(1);
        type = type.trimmed();
        // A reference the routine can change is passed by reference; a const one by value.
        if (!type.endsWith(QLatin1String(" const")) && !type.startsWith(QLatin1String("const ")))
            prefix = QStringLiteral("&");
    } else if (type.endsWith(QLatin1String("&&"))) {
        type.chop(2);
    }
    // Removing const can leave "char *" where "char const*" stood, so both spellings are tested
    // below.
    type.remove(QRegularExpression(QStringLiteral("\\bconst\\b")));
    type = type.simplified();
    if (type == QLatin1String("char*") || type == QLatin1String("char *"))
        return prefix + QStringLiteral("s");
    // A pointer to a class counts as the object itself: "QWidget*" becomes "o<QWidget>". Pointers
    // to pointers and to names that begin in lower case, such as "int*", become "p".
    if (type.endsWith(QLatin1Char('*'))) {
        const QString pointee = type.chopped(1).trimmed();
        if (pointee.endsWith(QLatin1Char('*')) || pointee.isEmpty() || pointee.at(0).isLower())
            return QStringLiteral("p");   // a plain pointer: no code, skipped
        return prefix + QStringLiteral("o<") + DottedName(pointee) + QLatin1Char('>');
    }
    static const QHash<QString, QString> simple = {
        {QStringLiteral("bool"), QStringLiteral("b")},
        {QStringLiteral("QString"), QStringLiteral("s")},
        {QStringLiteral("std::string"), QStringLiteral("s")},
        {QStringLiteral("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"), QStringLiteral("s")},
        {QStringLiteral("QColor"), QStringLiteral("c")},
        {QStringLiteral("signed char"), QStringLiteral("i1")},
        {QStringLiteral("char"), QStringLiteral("i1")},
        {QStringLiteral("short"), QStringLiteral("i2")},
        {QStringLiteral("int"), QStringLiteral("i4")},
        {QStringLiteral("long"), QStringLiteral("i8")},
        {QStringLiteral("long long"), QStringLiteral("i8")},
        {QStringLiteral("unsigned char"), QStringLiteral("u1")},
        {QStringLiteral("unsigned short"), QStringLiteral("u2")},
        {QStringLiteral("unsigned int"), QStringLiteral("u4")},
        {QStringLiteral("unsigned long"), QStringLiteral("u8")},
        {QStringLiteral("unsigned long long"), QStringLiteral("u8")},
        {QStringLiteral("float"), QStringLiteral("f4")},
        {QStringLiteral("double"), QStringLiteral("f8")},
        {QStringLiteral("QStringList"), QStringLiteral("A1s")},
        {QStringLiteral("QList<QString>"), QStringLiteral("A1s")},
    };
    // The exact match comes before the patterns below, because "std::string" begins in lower case
    // and would end as "p" there.
    if (const auto found = simple.constFind(type); found != simple.constEnd())
        return prefix + found.value();
    // The capture is as short as it can be, so the allocator falls outside it: "std::vector<int,
    // std::allocator<int> >" captures "int" and gives "A1i4".
    static const QRegularExpression list(QStringLiteral("^(?:QList|QVector|std::vector)<(.+?)(?:, std::allocator<.*>)?\\s*>$"));
    if (const QRegularExpressionMatch match = list.match(type); match.hasMatch()) {
        const QString element = TypeCode(match.captured(1));
        // An element without a code drops the whole list. "A1p" would leave an array mark that
        // attaches to the next parameter, or throws when there is none.
        return element == QLatin1String("p") ? QStringLiteral("p") : prefix + QStringLiteral("A1") + element;
    }
    if (type.isEmpty() || type == QLatin1String("void") || type == QLatin1String("...") || type.at(0).isLower()
        || type.contains(QLatin1Char('(')))
        return QStringLiteral("p");
    return prefix + QStringLiteral("o<") + DottedName(type) + QLatin1Char('>');
}

} // namespace

QString FrameFromDemangled(const QString& demangled)
{
    QString text = demangled.trimmed();
    // These frames get names that CleanMangledFunction drops, so start-up code stays out of the
    // report.
    if (text == QLatin1String("main") || text == QLatin1String("_start") || text.startsWith(QLatin1String("__libc_start")))
        return QStringLiteral("% main");
    if (text.startsWith(QLatin1String("App::Main(")))
        return QStringLiteral("_Main");
    // Qualifiers after the parameter list say nothing the report needs.
    for (bool changed = true; changed;) {
        // Repeated until a pass removes nothing, because the suffixes are tried in a fixed order:
        // "f() const &" loses " &" in the first pass and " const" only in the second.
        changed = false;
        for (const QLatin1String suffix : {QLatin1String(" const"), QLatin1String(" &&"), QLatin1String(" &"),
                                           QLatin1String(" volatile"), QLatin1String(" noexcept")}) {
            if (text.endsWith(suffix)) {
                text.chop(suffix.size());
                changed = true;
            }
        }
    }
    // A bare symbol has no parameter list and becomes a name with empty codes, read later as a Sub
    // with "()".
    if (!text.endsWith(QLatin1Char(')')))
        return DottedName(text) + QStringLiteral("%%");
    // The parameter list is the bracket that closes the text.
    int depth = 0;
    // Scanning from the right finds the bracket that matches the last one, so "X::operator()(int)"
    // is cut before "(int)" and the name keeps its own "()".
    qsizetype open = -1;
    for (qsizetype index = text.size() - 1; index >= 0; --index) {
        if (text.at(index) == QLatin1Char(')'))
            ++depth;
        else if (text.at(index) == QLatin1Char('(') && --depth == 0) {
            open = index;
            break;
        }
    }
    if (open < 0)
        return DottedName(text) + QStringLiteral("%%");
    QString name = text.left(open);
    const QString parameterText = text.mid(open + 1, text.size() - open - 2).trimmed();
    // A function template's demangled name begins with its result type.
    const QStringList words = SplitTopLevel(name, QLatin1Char(' '));
    if (words.size() > 1 && !name.contains(QLatin1String("operator")))
        name = words.last();
    QString codes;
    if (!parameterText.isEmpty() && parameterText != QLatin1String("void"))
        for (const QString& parameter : SplitTopLevel(parameterText, QLatin1Char(',')))
            codes += TypeCode(parameter);
    // The result field stays empty, so frames from C++ read as Sub:
    // "Module_Preferences.Prefs.Get%%s" becomes "Sub Module_Preferences.Prefs.Get( string )".
    return DottedName(name) + QStringLiteral("%%") + codes;
}

QStringList CleanFrames(const QStringList& demangledFrames)
{
    QStringList lines;
    for (const QString& frame : demangledFrames) {
        const QString line = CleanMangledFunction(FrameFromDemangled(frame));
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QStringList CleanStack(const std::exception& error)
{
    // The cast to a pointer gives null for other error types instead of throwing.
    if (const auto* ours = dynamic_cast<const TarnwickError*>(&error))
        return CleanFrames(ours->Stack());
    // The standard library's errors carry no stack.
    return {};
}

} // namespace BR_StackCleaner
