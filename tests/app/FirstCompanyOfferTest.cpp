// The new-company wizard a session offers while only the demonstration
// companies exist: to a user who may create companies, and, once left
// without a company, not again in that session (log-ons and company changes).

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "session/BaseLocationRights.h"

namespace velmarp::test {
namespace {

class FirstCompanyOffer : public ProgramSession {
protected:
    // A new session of the program on the same folders and databases.
    void newSession() {
        wiring_.reset();
        session_.reset();
        session_ = std::make_unique<Session>(dir_.environment(), host_);
        host_.attach(*session_);
        ASSERT_TRUE(session_->Main());
        wiring_ = std::make_unique<ProgramWiring>(*session_, host_);
        session_->app().setStatusSink(&host_);
    }
};

TEST_P(FirstCompanyOffer, OfferedOnceASessionToAUserWhoMayCreateCompanies) {
    login();
    EXPECT_EQ(host_.firstCompanyOffers, 1);
    // Left without a company: the company change and the next log-on do not offer it again.
    host_.logins = {{QStringLiteral("Administrator"), QStringLiteral("DEMO_P")}};
    ASSERT_TRUE(session_->RestartSession());
    EXPECT_EQ(host_.firstCompanyOffers, 1);

    // A user who may only see the companies' configuration is never offered it.
    AddUser(*app().cnnb, QStringLiteral("tirocinio"), QStringLiteral("Tirocinio"));
    Grant(*app().cnnb, QStringLiteral("Tirocinio"), kArchivesKey, QStringLiteral("view"));
    ASSERT_NO_FATAL_FAILURE(newSession());
    host_.logins = {{QStringLiteral("tirocinio")}};
    ASSERT_TRUE(session_->OpenArchives());
    ASSERT_EQ(app().session().UserName, QStringLiteral("tirocinio"));
    EXPECT_EQ(host_.firstCompanyOffers, 1);
    // The administrator, in that new session, is.
    host_.logins = {{QStringLiteral("Administrator")}};
    ASSERT_TRUE(session_->RestartSession());
    EXPECT_EQ(host_.firstCompanyOffers, 2);
}

VELMARP_ON_BOTH_ENGINES(FirstCompanyOffer);

}  // namespace
}  // namespace velmarp::test
