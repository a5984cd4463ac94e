#pragma once
// The e-invoice folders of a company: where outgoing files are written, the
// work folder of the export, incoming files and receipts. Their paths are
// company parameters (table AziendaCFG); a parameter without a value gives no
// folder.

#include <QString>

namespace velmarp {

// The stored values of the parameters FTELFolderOUT, FTELFolderOUTTmp,
// FTELFolderIN and FTELFolderRIC.
struct FtelFolderParams {
    QString FTELFolderOUT;
    QString FTELFolderOUTTmp;
    QString FTELFolderIN;
    QString FTELFolderRIC;
};

// The folders as the e-invoice object uses them: each ends in "/" when not
// empty. The work folder (FTELFolderTMP) and the incoming folder get the
// schema and stylesheet beside their files.
struct FtelFolders {
    QString FTELFolderOUT;
    QString FTELFolderTMP;
    QString FTELFolderIN;
    QString FTELFolderRIC;
};

// The folder an e-invoice folder value names: a relative value is taken
// under `baseFolder` (the company's data folder); a non-empty folder gets its
// final "/". Empty for an empty value.
QString FtelFolderPath(const QString& value, const QString& baseFolder);

// Each parameter's folder as FtelFolderPath gives it.
FtelFolders FtelFolderLayout(const FtelFolderParams& params, const QString& baseFolder);

}  // namespace velmarp
