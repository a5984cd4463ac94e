/*
 * Builds two seeded databases and a logged-in cApplication over them. The constructor creates and
 * seeds both through their own connections, then gives the application a second connection to each
 * and loads its context. Tests reach the application, its connections and the session through the
 * accessors.
 */
#pragma once
// A session's two databases for the administration windows: a base database
// and a demonstration company's database, both made by the installation's
// own code, and an application object over them with Administrator logged in.

#include <QTemporaryDir>
#include <memory>

#include "Catalogues.h"
#include "app/cApplication.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "db/LookupConnection.h"
#include "db/schema/DatabaseCreation.h"
#include "session/InitialArchives.h"
#include "support/DbTestSupport.h"

namespace velmarp::test {

class AdminFixture {
public:
    explicit AdminFixture(db::Engine engine = db::Engine::SQLite) : base_(engine), company_(engine) {
        // The fixed clock is set before any seeding, so whatever reads the clock while seeding
        // gets the same date and time.
        SetClock(&clock_);
        db::CreateDatabase(base_.connection(), schema::BaseCatalogue());
        SeedBaseArchive(base_.connection(), dir_.filePath("dbdibase.db"), dir_.path(), dir_.path());
        db::CreateDatabase(company_.connection(), schema::CompanyCatalogue());
        SeedDemoCompany(company_.connection(), kDemoCompany);
        session_.UserName = kAdministratorAccount;
        session_.UserProfile = kAdministratorsProfile;
        session_.IDAzienda = kDemoCompany;
        app_ = std::make_unique<cApplication>(session_, dir_.path(), [] { return QString(); });
        app_->cnnb = base_.openAnother();
        app_->cnnb->setCatalogue(&schema::BaseCatalogue());
        app_->cnn = company_.openAnother();
        app_->cnn->setCatalogue(&schema::CompanyCatalogue());
        app_->CaricaContesto();
        // The look-ups are given a plain pointer to a connection that the application holds.
        db::SetLookupConnection(app_->cnn.get());
    }
    ~AdminFixture() {
        // The look-up pointer is cleared before the application goes, and the clock pointer before
        // the member clock_ is destroyed. Otherwise both would be left dangling.
        db::SetLookupConnection(nullptr);
        app_.reset();
        SetClock(nullptr);
    }

    cApplication& app() { return *app_; }
    db::Connection& base() { return *app_->cnnb; }
    db::Connection& company() { return *app_->cnn; }
    AppSession& session() { return session_; }

private:
    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(8, 0))};
    QTemporaryDir dir_;
    TestDatabase base_;
    TestDatabase company_;
    AppSession session_;
    std::unique_ptr<cApplication> app_;
};

}  // namespace velmarp::test
