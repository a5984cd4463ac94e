#pragma once
// A session on a real X display for the routes that bring another record,
// or an empty window, over work a user typed: the windows opened by their
// menu keys on the demonstration company and worked with the mouse and the
// keys. The cases are skipped where there is no X display.

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "FeeNoteEntry.h"
#include "OnScreenTyping.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "forms/ControlValue.h"
#include "grid/FlexGrid.h"
#include "support/EventWait.h"
#include "support/UserInput.h"

namespace velmarp::test {

inline const QString kTypedName = QStringLiteral("NUOVO STUDIO ASSOCIATO");
inline const QString kTypedRow = QStringLiteral("Consulenza del nuovo documento");
inline const QString kTypedDescription = QStringLiteral("Descrizione digitata");

inline QString FieldText(QWidget* form, const char* key) {
    return forms::DisplayText(forms::ControlValue(FieldOf(form, QString::fromLatin1(key)))).trimmed();
}

// Leaves the field by Tab, as the user does.
inline void Tab() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Settle();
}

// The item of that caption in the window's side list, clicked.
inline void ClickSideItem(QWidget* form, const QString& caption) {
    for (QListWidget* list : form->findChildren<QListWidget*>())
        for (QListWidgetItem* item : list->findItems(caption, Qt::MatchExactly))
            ClickAt(list->viewport(), list->visualItemRect(item).center());
    Settle();
}

// Presses the button of that caption with a click.
inline void Click(QWidget* form, const QString& caption) {
    QPushButton* button = ButtonOf(form, caption);
    ASSERT_NE(button, nullptr) << caption.toStdString();
    ClickAt(button);
    Settle();
}

class TypedWorkRoutes : public OnScreenSession {
public:
    // The window the key opens (on the side item `page`, when given), a code
    // typed and left by Tab, then a description typed into it: a new record's
    // typed data, or changes to the stored record of that code.
    QWidget* withATypedDescription(const char* menuKey, const QString& page, const QString& code) {
        QWidget* form = open(QString::fromLatin1(menuKey));
        if (!form) return nullptr;
        if (!page.isEmpty()) ClickSideItem(form, page);
        TypeInto(FieldOf(form, QStringLiteral("txt(0)")), code);
        Tab();
        TypeInto(FieldOf(form, QStringLiteral("txt(1)")), kTypedDescription);
        Tab();
        return form;
    }
    // The destinations window with the destinations of client 000001 listed.
    QWidget* destinationsOfTheFirstClient() {
        QWidget* form = open(QStringLiteral("archivi\\dest\\c"));
        if (!form) return nullptr;
        TypeInto(FieldOf(form, QStringLiteral("txt(0)")), QStringLiteral("000001"));
        Tab();
        return form;
    }
    // ... and a new destination half typed.
    QWidget* destinationHalfTyped() {
        QWidget* form = destinationsOfTheFirstClient();
        if (!form) return nullptr;
        TypeInto(FieldOf(form, QStringLiteral("txt(1)")), kTypedDescription);
        Tab();
        return form;
    }
    // A new fee note with its party and a row, as its editor's key opens it.
    documents::frmDoc* noteWithARow() {
        auto* doc = qobject_cast<documents::frmDoc*>(open(QStringLiteral("documenti\\nota")));
        if (!doc) return nullptr;
        ClickAt(doc->control(QStringLiteral("txt(8)")));
        Settle();
        FillFeeNote(*doc);
        FlexGrid* rows = doc->grid();
        rows->setTextMatrix(1, rows->ColByName(QStringLiteral("descrizione")), kTypedRow);
        return doc;
    }

protected:
    void SetUp() override {
        OnScreenSession::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    }
    db::Connection& company() { return *app().cnn; }
    // The first stored fee note of the year in its series: saved through the editor when there is none.
    long long firstStoredNote() {
        const auto first = [&] {
            return company()
                .query(QStringLiteral("SELECT MIN(NumDoc) FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND Esercizio = ? AND "
                                      "COALESCE(SerieDoc, '') = ''"),
                       {Value(app().context().Esercizio)})
                .value(0)
                .tryInt()
                .value_or(0);
        };
        if (first() > 0) return first();
        if (documents::frmDoc* doc = noteWithARow()) {
            doc->grid()->setTextMatrix(1, doc->grid()->ColByName(QStringLiteral("descrizione")), QStringLiteral("Consulenza"));
            ClickAt(doc->button(documents::doc_detail::Conferma));
        }
        Settle();
        closeAll();
        return first();
    }
};

}  // namespace velmarp::test
