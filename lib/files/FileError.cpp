/*
 * Maps file error numbers to Italian texts and builds the exception that carries number, text and
 * path.
 */
#include "files/FileError.h"

namespace velmarp {

QString FileErrorMessage(long number) {
    switch (number) {
    case ErrBadFileName: return QStringLiteral("Nome o numero di file non valido");
    case ErrFileNotFound: return QStringLiteral("Impossibile trovare il file");
    case ErrDeviceIo: return QStringLiteral("Errore di I/O sulla periferica");
    case ErrPermissionDenied: return QStringLiteral("Autorizzazione negata");
    case ErrPathFileAccess: return QStringLiteral("Errore di accesso al percorso/file");
    case ErrPathNotFound: return QStringLiteral("Impossibile trovare il percorso");
    default: return QStringLiteral("Errore di accesso al file");
    }
}

// The path goes both into the description and into path_, so handlers need not parse it out: 53
// with "a.txt" gives "Impossibile trovare il file: a.txt".
FileError::FileError(long number, const QString& path)
    : AppError(number, FileErrorMessage(number) + QStringLiteral(": ") + path), path_(path) {}

}  // namespace velmarp
