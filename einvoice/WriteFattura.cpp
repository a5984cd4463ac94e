/*
 * Builds the XML in memory, hands it to the atomic file writer and turns each exception caught
 * here into a message and a return code.
 */
#include "WriteFattura.h"

#include <new>

#include "AtomicFile.h"
#include "FtelErrors.h"
#include "core/Prompt.h"
#include "errors/ErrorNumbers.h"
#include "errors/ErrorReporter.h"

namespace velmarp {
namespace {

// Arithmetic overflow, as the error reporter numbers it.
constexpr long ErrOverflow = 6;

}  // namespace

int WriteFattura(const FatturaSource& source, const FatturaLayout& layout, const QString& filename,
                 const QString& title) {
    try {
        // The bytes are complete before the writer is called, so a refusal by the builder leaves
        // an existing file untouched.
        WriteFileAtomically(filename, BuildFatturaXml(source, layout));
        return FtelWritten;
    } catch (const FatturaRefused& e) {
        ShowMessage(e.description(), title, PromptIcon::Warning);
        return FtelNotWritten;
    } catch (const AppError& e) {
        MngError(e, title);
        return int(e.number());
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception: caught after it, it would be reported as
        // ErrOverflow.
        MngError(ErrorInfo{ErrOutOfMemory, QString()}, title);
        return int(ErrOutOfMemory);
    } catch (const std::exception& e) {
        MngError(ErrorInfo{ErrOverflow, QString::fromUtf8(e.what())}, title);
        return int(ErrOverflow);
    }
}

}  // namespace velmarp
