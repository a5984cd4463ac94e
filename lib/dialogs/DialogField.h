#pragma once
// The field definitions of the run-time data-entry dialog (frmUI::ShowDialog).

#include <QString>
#include <vector>

namespace velmarp {

struct DialogField {
    QString fldName;
    QString fldCaption;
    // "X" text, "N" number, "D" date, "F" file path, "P" read-only panel,
    // "B" check box, "O" option button, "C" drop-down list, "L" caption line.
    QString fldType;
    int fldLen = 0;         // maximum length and width measure; 0 takes 10 (255 for "F")
    QString fldDefault;     // "C": items separated by "|"; "B", "O": a number, not zero checked
    QString fldFormat;      // display format applied after validation
    bool fldReq = false;
    bool fldIsPwd = false;
    bool fldIsLocked = false;
    QString ctlName;        // key of the control built for the field
    int Index = 0;          // position from 1
};

// Appends a definition. The format "{password}" marks a password field and
// "{locked}" (or type "P") a read-only one; both leave an empty format.
void AddDialogField(std::vector<DialogField>& fields, const QString& name, const QString& caption,
                    const QString& type, int length, const QString& defaultValue, const QString& format,
                    bool required);

}  // namespace velmarp
