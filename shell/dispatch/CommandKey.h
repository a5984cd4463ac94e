#pragma once
// A command key split into its parts: a group, a view and arguments separated
// by "\". The whole key is lower-cased, arguments included; a part that is
// missing reads as empty.

#include <QString>
#include <QStringList>

namespace velmarp {

class CommandKey {
public:
    explicit CommandKey(const QString& key);

    const QString& text() const { return text_; }
    QString part(int index) const { return index < parts_.size() ? parts_.at(index) : QString(); }
    bool hasPart(int index) const { return index < parts_.size(); }
    int partCount() const { return int(parts_.size()); }
    QString group() const { return part(0); }
    QString view() const { return part(1); }
    // The first argument (part 2).
    QString argument() const { return part(2); }
    // A part read as a whole number; text that is not a number counts as 0.
    int number(int index) const;
    // "group\view", the key of the rights table that the command is read under.
    QString rightsKey() const { return group() + QLatin1Char('\\') + view(); }
    // The key with the group (and the same view and arguments) replaced.
    CommandKey withGroup(const QString& group) const;

private:
    QString text_;
    QStringList parts_;
};

}  // namespace velmarp
