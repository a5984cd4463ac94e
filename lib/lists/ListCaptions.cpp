#include "lists/ListCaptions.h"

#include <QRegularExpression>
#include <QWidget>

#include "forms/FieldTableForm.h"
#include "forms/RecordForm.h"
#include "text/AccessKeys.h"

namespace velmarp {

namespace {

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A word of the name that is not an acronym goes to lower case after the first one.
QString FollowingWord(const QString& word) {
    const bool capitalised = word.size() > 1 && word[0].isUpper() && word.mid(1) == word.mid(1).toLower();
    return capitalised ? word.toLower() : word;
}

// A field's caption without the access-key mark and the closing colon.
QString PlainCaption(const QString& text) {
    QString caption = WithoutAccessKeys(text).trimmed();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.trimmed();
}

}  // namespace

QString NameInWords(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return trimmed;
    if (trimmed.contains(QLatin1Char(' '))) {
        // Already words (a server may have folded them to small letters): the first one capitalised.
        QString words = trimmed;
        words[0] = words[0].toUpper();
        return words;
    }
    QStringList words;
    QString word;
    auto close = [&] {
        if (!word.isEmpty()) words << word;
        word.clear();
    };
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == QLatin1Char('_')) {
            close();
            continue;
        }
        if (!word.isEmpty() && c.isUpper()) {
            const QChar before = word.back();
            const bool nextLower = i + 1 < trimmed.size() && trimmed[i + 1].isLower();
            // "PartitaIVA": a capital after a small letter; "IDFattura": the capital that starts a word after an acronym.
            if (before.isLower() || before.isDigit() || (before.isUpper() && nextLower)) close();
        }
        word += c;
    }
    close();
    if (words.isEmpty()) return trimmed;
    for (qsizetype i = 1; i < words.size(); ++i) words[i] = FollowingWord(words[i]);
    words[0][0] = words[0][0].toUpper();
    return words.join(QLatin1Char(' '));
}

QStringList StatementAliases(const QString& statement) {
    static const QRegularExpression alias(
        QString::fromLatin1(R"re(\bAS\s+(?:"([^"]+)"|\[([^\]]+)\]|`([^`]+)`|([^\s,()"]+)))re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList aliases;
    for (auto it = alias.globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int group = 1; group <= 4; ++group)
            if (m.capturedLength(group) > 0) aliases << m.captured(group);
    }
    return aliases;
}

const forms::FieldTable* WindowFieldTable(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* record = dynamic_cast<forms::RecordForm*>(w)) return &record->setup().fields;
        if (auto* form = dynamic_cast<forms::FieldTableForm*>(w)) return &form->fields();
    }
    return nullptr;
}

QString ListColumnCaption(const QString& field, const QStringList& aliases, const forms::FieldTable* fields) {
    for (const QString& alias : aliases)
        if (Same(alias, field)) return NameInWords(alias);
    if (fields)
        for (const forms::FieldSpec& spec : *fields)
            if (!spec.column.isEmpty() && Same(spec.column, field) && !PlainCaption(spec.caption).isEmpty())
                return PlainCaption(spec.caption);
    return NameInWords(field);
}

}  // namespace velmarp
