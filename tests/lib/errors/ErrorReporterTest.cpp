/*
 * Drives MngError with error numbers and exceptions and checks both the box it shows and the
 * answer it returns. A ScriptedPrompter plays the user: answers are queued before the call, and
 * asked() then holds the requests made, so title, text, icon and buttons can be compared. Some
 * numbers show an Ok box, some ask Yes or No, and some are passed over without a box.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <new>
#include <stdexcept>

#include "support/ScriptedPrompter.h"
#include "core/Prompt.h"
#include "errors/ErrorNumbers.h"
#include "errors/ErrorReporter.h"

namespace velmarp {
namespace {

using test::ScriptedPrompter;

// Error in, expected box and return value out, for a box with just an Ok button.
struct BoxCase {
    long number;
    QString description;
    QString message;  // after "Errore N" and a line break
    PromptIcon icon;
    int answer;
};

const QString kUpdateHint =
    QStringLiteral("Attenzione: potrebbe essere necessario procedere con un'aggiornamento degli archivi!");

TEST(MngError, OkRowsShowTheirMessageIconAndAnswer) {
    // The description x shows that a known number's own message replaces it. The missing table row
    // appends the description, and 53 and 0 have it as their whole message, so 0 with an empty one
    // leaves just Errore 0 and a line break.
    const BoxCase cases[] = {
        {ErrOutOfMemory, "x",
         "Attenzione: memoria esaurita! \nChiudere le procedure in esecuzione per liberare le risorse.",
         PromptIcon::Error, 2},
        {ErrPathNotValid, "x", "Il percorso specificato per l'archivio non è valido!", PromptIcon::Error, 2},
        {ErrPathNotFound, "x", "Il percorso specificato per l'archivio non è valido!", PromptIcon::Error, 2},
        {ErrTableMissing, "no such table: Zaru",
         "Tabella o query mancante! " + kUpdateHint + "\nno such table: Zaru", PromptIcon::Error, 2},
        {ErrColumnMissing, "x", "Elemento non esistente nell'insieme!\n" + kUpdateHint, PromptIcon::Error, 2},
        {ErrExclusive, "x",
         "Archivio già aperto in modo esclusivo da un altro utente e/o applicazione. Ritentare "
         "l'operazione quando l'archivio diventa disponibile.",
         PromptIcon::Error, 2},
        {ErrMailCancelled, "x", "Operazione annullata dall'utente.", PromptIcon::Information, 2},
        {ErrMailAttachmentMissing, "x", "File allegato non trovato!", PromptIcon::Error, 2},
        {53, "File non trovato: a.txt", "File non trovato: a.txt", PromptIcon::Error, 2},
        {0, "", "", PromptIcon::Error, 2},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.number);
        // A new prompter per row keeps asked() at one request and stops an unused answer from
        // reaching the next row.
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_EQ(MngError(ErrorInfo{c.number, c.description}, "Salvataggio dati"), c.answer);
        ASSERT_EQ(prompter.asked().size(), 1u);
        const PromptRequest& box = prompter.asked().front();
        EXPECT_EQ(box.title, "Salvataggio dati");
        EXPECT_EQ(box.text, "Errore " + QString::number(c.number) + "\n" + c.message);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, PromptButtons::Ok);
        EXPECT_EQ(ErrorMessageText(ErrorInfo{c.number, c.description}), box.text);
    }
}

TEST(MngError, LockAndPrinterErrorsAskWhetherToRetry) {
    const QString lockText =
        "Errore 3261\nAttenzione: una o più tabelle di dati risultano aperte/bloccate da un altro utente "
        "sulla rete o da un'altra applicazione in esecuzione sul PC. Chiudere le eventuali applicazioni in "
        "esecuzione sulla macchina oppure contattare l'amministratore della rete. Si desidera proseguire "
        "con l'esecuzione della procedura?";
    // Yes returns 0 and No returns 2, the value the Ok boxes return too, so a caller tells going
    // on from giving up by the number alone.
    struct Case {
        long number;
        PromptAnswer given;
        int answer;
    } cases[] = {
        {ErrLocked1, PromptAnswer::Yes, 0}, {ErrLocked1, PromptAnswer::No, 2},
        {ErrLocked2, PromptAnswer::Yes, 0}, {ErrLocked2, PromptAnswer::No, 2},
        {ErrPrinter, PromptAnswer::Yes, 0}, {ErrPrinter, PromptAnswer::No, 2},
        // Closing the box without choosing leaves.
        {ErrLocked1, PromptAnswer::Cancel, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ScriptedPrompter prompter;
        prompter.answer(c.given);
        EXPECT_EQ(MngError(ErrorInfo{c.number, "database is locked"}, "Salvataggio documento"), c.answer);
        ASSERT_EQ(prompter.asked().size(), 1u);
        const PromptRequest& box = prompter.asked().front();
        EXPECT_EQ(box.buttons, PromptButtons::YesNo);
        EXPECT_EQ(box.icon, PromptIcon::Warning);
        // Escape has to count as No, otherwise dismissing the box would repeat the failed
        // operation.
        EXPECT_EQ(box.escapeAnswer, PromptAnswer::No);
        if (c.number == ErrLocked1) {
            EXPECT_EQ(box.text, lockText);
        }
        if (c.number == ErrPrinter) {
            EXPECT_EQ(box.text,
                      "Errore 482\nErrore durante il tentativo di stampa! Verificare che la stampante sia "
                      "collegata ed accesa, oppure verificare che sia installata correttamente.\n"
                      "Riprovare ad eseguire la stampa?");
        }
    }
}

TEST(MngError, IgnoredEngineErrorsShowNothingAndGoOn) {
    ScriptedPrompter prompter;  // no answers: any box fails the test
    EXPECT_EQ(MngError(ErrorInfo{3047, "x"}, "Lista"), ErrAnswerNext);
    EXPECT_EQ(MngError(ErrorInfo{3296, "x"}, "Lista"), ErrAnswerNext);
    EXPECT_TRUE(prompter.asked().empty());
}

TEST(MngError, EmptyTitleBecomesTheProgramTitle) {
    // The program title is shared state. It is put back before the ASSERT, which returns from the
    // test on failure and would leave the changed title to later tests.
    const QString saved = ProgramTitle();
    SetProgramTitle("VELMARP 1.0");
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    MngError(ErrorInfo{ErrExclusive, QString()}, QString());
    SetProgramTitle(saved);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked().front().title, "VELMARP 1.0");
}

TEST(MngError, ExceptionsKeepTheirNumberOrBecomeZeroWithTheirText) {
    ScriptedPrompter prompter;
    // Four answers for the four calls below, used in order: No goes to the lock question, the
    // three Ok to plain boxes.
    prompter.answer(PromptAnswer::No).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);

    const AppError locked(ErrLocked1, "database is locked");
    // Even when passed as its base class the lock error must keep 3261 and its question, which
    // takes a look at the object's dynamic type. The runtime_error has no number and becomes 0
    // with its what() text, while bad_alloc is mapped to 7.
    const std::exception& asStd = locked;
    EXPECT_EQ(MngError(asStd, "Salvataggio dati"), ErrAnswerLeave);
    EXPECT_EQ(MngError(AppError(ErrMailCancelled, "annullato"), "Invio e-mail"), ErrAnswerLeave);
    EXPECT_EQ(MngError(std::runtime_error("disco pieno"), "Salvataggio dati"), ErrAnswerLeave);
    EXPECT_EQ(MngError(std::bad_alloc(), "Stampa"), ErrAnswerLeave);

    ASSERT_EQ(prompter.asked().size(), 4u);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith("Errore 3261\nAttenzione: una o più tabelle"));
    EXPECT_EQ(prompter.asked()[1].text, "Errore 32001\nOperazione annullata dall'utente.");
    EXPECT_EQ(prompter.asked()[2].text, "Errore 0\ndisco pieno");
    EXPECT_TRUE(prompter.asked()[3].text.startsWith("Errore 7\nAttenzione: memoria esaurita!"));
}

// Pending window events (a repaint behind the box) are handled before it shows.
TEST(MngError, ProcessesPendingEventsBeforeTheBox) {
    // Copies the flag at the moment the box is asked for; looking at it after MngError returns
    // would not tell whether the event ran before or after the box.
    class Recorder : public Prompter {
    public:
        bool *flag, seen = false;
        explicit Recorder(bool* f) : flag(f) {}
        PromptAnswer ask(const PromptRequest&) override {
            seen = *flag;
            return PromptAnswer::Ok;
        }
    };
    bool delivered = false;
    Recorder recorder(&delivered);
    Prompter* previous = &CurrentPrompter();
    SetPrompter(&recorder);
    // A zero timer fires when events are next processed. The test runs no event loop itself, so
    // delivered turns true during the call if MngError processes events.
    QTimer::singleShot(0, [&] { delivered = true; });
    MngError(ErrorInfo{ErrExclusive, QString()}, "Apertura archivio");
    // recorder is a local, so the previous prompter goes back before it is destroyed.
    SetPrompter(previous);
    EXPECT_TRUE(recorder.seen);
}

}  // namespace
}  // namespace velmarp
