/*
 * Runs the barcode card service against its own SQLite store and a local test server, from check
 * digits and local edits to pushes and pulls. The push tests save their cards while no account is
 * set, so the background pushes send nothing, then set the account and start pushes whose requests
 * can be counted. The service is a singleton that outlives each test, so the fixture closes it on
 * both sides; its store reopens on the next use. The recovery tests deposit lines on the server
 * under the same account and pull them into the store.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <atomic>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/serveur_client_suivi.h"
#include "etiquettes/brivexbarcode_service.h"
#include "serveur_essai/endpoint_brivexbarcode.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {
const QString kCheminBrxT = QStringLiteral("/meruva/mob/api_brivexbarcode.php");

// An empty code is replaced by a freshly generated EAN-13, which gives bulk cards their own codes;
// tests that look cards up or force duplicates pass the code themselves.
Row carteBrxT(const QString& nom, const QString& code = {}) {
  return {{QStringLiteral("code"), code.isEmpty() ? BrivexBareCodeService::genererEan13() : code},
          {QStringLiteral("nom"), nom},
          {QStringLiteral("prix"), QStringLiteral("12.5")},
          {QStringLiteral("devise"), QStringLiteral("USD")},
          {QStringLiteral("type_code"), QStringLiteral("barres")}};
}

class BrivexService : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The singleton may still hold the store and device identifier of the test before. Closing it
    // after the base SetUp makes the next access reopen under this test's environment.
    svc().fermer();
  }
  void TearDown() override {
    // A background push still running would use the store while it is being closed, so the wait
    // comes before fermer(). It gives up after 60 s.
    attendreQue([] { return !BrivexBareCodeService::instance().pousseeEnCours(); }, 60000);
    svc().fermer();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  static BrivexBareCodeService& svc() { return BrivexBareCodeService::instance(); }
  // The account, set without the background push a profile save starts.
  static void compte(const QString& email = QStringLiteral("Caisse@Exemple.cd ")) {
    PreferencesStore::instance().setString(QStringLiteral("brx_email"), email);
  }
  // Reads the table directly, so cards marked deleted are found too, unlike through produits().
  // For an unknown id, value(0) gives an empty Row and its fields read as empty strings.
  static Row ligne(qint64 id) {
    return svc().base().rawQuery(QStringLiteral("SELECT * FROM brx_produits WHERE id = ?"), {id}).value(0);
  }
  static QString envoye(qint64 id) { return ligne(id).value(QStringLiteral("envoye")).toString(); }
  // Cards written with no account: the background pushes send nothing.
  static QList<qint64> cartes(int n) {
    // The ids come back in insertion order, which the push tests compare with the order sent. The
    // wait lets the pushes set off by the saves end before the caller sets an account; otherwise
    // one of them could send the cards first.
    QList<qint64> ids;
    for (int i = 0; i < n; ++i) ids.append(svc().enregistrer(carteBrxT(QStringLiteral("Carte %1").arg(i))));
    attendreQue([] { return !svc().pousseeEnCours(); });
    return ids;
  }
  QList<qint64> idsEnvoyes(int requete) {
    QList<qint64> ids;
    // The index counts the requests received on this path from 0 and must exist, as at() does not
    // accept one out of range. The cards travel as a JSON array inside the form field "lignes".
    const auto r = serveurEssai().requetesRecues(kCheminBrxT).at(requete);
    for (const QJsonValue& v : QJsonDocument::fromJson(r.champ(QStringLiteral("lignes")).toUtf8()).array())
      ids.append(v.toObject().value(QStringLiteral("id")).toInteger());
    return ids;
  }
};

TEST_F(BrivexService, CheckDigitFollowsTheGs1Rule) {
  // Digits are weighted 1, 3, 1, 3 from the left and the key completes the sum to a multiple of
  // ten. For 400638133393 that is 20 + 3 × 23 = 89, so the key is 1. A sum of 0 must give 0 and
  // not 10, and a letter counts as 0: "2000000000a1" has the same key as "200000000001".
  const struct {
    const char* chiffres;
    char cle;
  } cas[] = {{"200000000001", '5'},
             {"400638133393", '1'},
             {"000000000000", '0'},
             {"2000000000a1", '5'},
             {"590123412345", '7'}};
  for (const auto& c : cas)
    EXPECT_EQ(BrivexBareCodeService::_cleEan13(QLatin1String(c.chiffres)), c.cle) << c.chiffres;
}

TEST_F(BrivexService, GeneratedCodesAreValidInStoreCodes) {
  const QRegularExpression forme(QStringLiteral("^2\\d{12}$"));
  // The codes are not guaranteed unique, so the bound leaves room for chance: at least 991
  // distinct codes out of 1000, or nine repeats at most.
  QSet<QString> vus;
  for (int i = 0; i < 1000; ++i) {
    const QString c = BrivexBareCodeService::genererEan13();
    ASSERT_TRUE(forme.match(c).hasMatch()) << c.toStdString();
    EXPECT_EQ(BrivexBareCodeService::_cleEan13(c.left(12)), c.at(12));
    vus.insert(c);
  }
  EXPECT_GT(vus.size(), 990);
}

TEST_F(BrivexService, StoreKeepsItsRowsAcrossOpeningsInItsOwnFile) {
  const qint64 id = svc().enregistrer(carteBrxT(QStringLiteral("Savon"), QStringLiteral("2000000000015")));
  const QString chemin = svc().base().chemin();
  EXPECT_TRUE(chemin.endsWith(QStringLiteral("/databases/brivexbarcode.db")));
  // Closing forces the read below to reopen the file, so the row must come from disk. The card
  // gave no statut, envoye or cree_le; the values checked are those the service filled in.
  svc().fermer();
  const Row r = ligne(id);
  EXPECT_EQ(r.value(QStringLiteral("nom")).toString(), QStringLiteral("Savon"));
  EXPECT_EQ(r.value(QStringLiteral("statut")).toString(), QStringLiteral("0"));
  EXPECT_EQ(r.value(QStringLiteral("envoye")).toString(), QStringLiteral("non"));
  EXPECT_FALSE(r.value(QStringLiteral("cree_le")).toString().isEmpty());
  EXPECT_EQ(svc().base().rawQuery(QStringLiteral("PRAGMA user_version")).value(0).first().toInt(), 1);
  EXPECT_FALSE(QFile::exists(chemins::cheminBase())) << "never the firm's database";
}

TEST_F(BrivexService, TrimmedCodeLookUpFindsTheFirstCardThroughItsIndex) {
  // The stored code keeps its spaces in the input while the look-up has none, so a match shows
  // that trimming applies to the stored side. This card is also the oldest of the two and deleted,
  // and must still win over the live one.
  const qint64 premiere = svc().enregistrer(carteBrxT(QStringLiteral("A"), QStringLiteral(" 5000 ")));
  svc().enregistrer(carteBrxT(QStringLiteral("B"), QStringLiteral("5000")));
  svc().supprimer(premiere);
  EXPECT_EQ(svc().carteParCode(QStringLiteral("5000")), premiere) << "deleted cards match too";
  // 0 stands for "no card", so callers can test the returned id directly.
  EXPECT_EQ(svc().carteParCode(QStringLiteral("5001")), 0);
  // Recovery and import look 5,000 cards up one by one: a scan each would be quadratic.
  QString plan;
  for (const Row& r :
       svc().base().rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + BrivexBareCodeService::_requeteParCode(),
                             {QStringLiteral("5000")}))
    plan += r.value(QStringLiteral("detail")).toString() + QLatin1Char('\n');
  // SQLite names an index in the plan's detail when it uses it. A change to the query's expression
  // that no longer fits the index would still return the right card, and this check is what would
  // notice.
  EXPECT_TRUE(plan.contains(QStringLiteral("idx_brx_code_net"))) << plan.toStdString();
}

TEST_F(BrivexService, SearchEditAndDelete) {
  const qint64 savon = svc().enregistrer(carteBrxT(QStringLiteral("Savon"), QStringLiteral("111")));
  Row riz = carteBrxT(QStringLiteral("Riz"), QStringLiteral("222"));
  riz.insert(QStringLiteral("categorie"), QStringLiteral("Vivres"));
  const qint64 idRiz = svc().enregistrer(riz);
  // A search made of spaces counts as no search and lists both cards. The next ones show that the
  // term is matched without regard to case, in the category ("vivr" in "Vivres") as well as in the
  // code ("11" in "111").
  EXPECT_EQ(svc().produits(QStringLiteral("   ")).size(), 2);
  EXPECT_EQ(svc().produits().first().value(QStringLiteral("id")).toLongLong(), idRiz) << "newest first";
  EXPECT_EQ(svc().produits(QStringLiteral("vivr")).size(), 1);
  EXPECT_EQ(svc().produits(QStringLiteral("11")).size(), 1);
  // The LIKE wildcards are searched as typed.
  EXPECT_EQ(svc().produits(QStringLiteral("_")).size(), 2);

  svc().supprimer(savon);
  EXPECT_EQ(svc().produits().size(), 1);
  const QString creeLe = ligne(savon).value(QStringLiteral("cree_le")).toString();
  Row modif = carteBrxT(QStringLiteral("Savon bleu"), QStringLiteral("111"));
  // The edit carries a creation date of its own, which modifier() must ignore: the date read
  // before the edit has to survive.
  modif.insert(QStringLiteral("cree_le"), QStringLiteral("2001-01-01T00:00:00.000"));
  svc().modifier(savon, modif);
  const Row r = ligne(savon);
  EXPECT_EQ(r.value(QStringLiteral("nom")).toString(), QStringLiteral("Savon bleu"));
  EXPECT_EQ(r.value(QStringLiteral("statut")).toString(), QStringLiteral("1")) << "an edit leaves it deleted";
  EXPECT_EQ(r.value(QStringLiteral("cree_le")).toString(), creeLe);
}

TEST_F(BrivexService, DeviceIdentifierIsCleanStoredAndKept) {
  const QString id = svc().identifiantAppareil();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{8,}$")).match(id).hasMatch())
      << id.toStdString();
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("brx_device_id")), id);
  // Overwriting the preference behind the service's back tells the two sources apart: the cached
  // identifier answers until fermer(), then the stored one is read again. "autre" has 5
  // characters, fewer than the 8 asked of a generated identifier, and is kept all the same.
  PreferencesStore::instance().setString(QStringLiteral("brx_device_id"), QStringLiteral("autre"));
  EXPECT_EQ(svc().identifiantAppareil(), id) << "cached for the process";
  svc().fermer();
  EXPECT_EQ(svc().identifiantAppareil(), QStringLiteral("autre")) << "a stored value is never replaced";
}

TEST_F(BrivexService, AccountIsTheEmailElseWhatsapp) {
  EXPECT_EQ(svc().identifiantCompte(), QString());
  // WhatsApp is set first and alone to show the fallback, trimmed. Once compte() adds an email,
  // the email takes over although the number is still stored.
  PreferencesStore::instance().setString(QStringLiteral("brx_whatsapp"), QStringLiteral(" 243810000000 "));
  EXPECT_EQ(svc().identifiantCompte(), QStringLiteral("243810000000"));
  compte();
  EXPECT_EQ(svc().identifiantCompte(), QStringLiteral("caisse@exemple.cd"));
}

TEST_F(BrivexService, WithoutAccountNothingIsSent) {
  cartes(3);
  // Zero alone could also mean that the server accepted nothing; the empty request list shows that
  // neither call reached it.
  EXPECT_EQ(attendre(svc().pousser()), 0);
  EXPECT_EQ(attendre(svc().tirer()), 0);
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminBrxT).isEmpty());
}

TEST_F(BrivexService, PushSendsAtMostThreeHundredOldestFirst) {
  // 350 cards exceed one batch by 50: the first push takes indexes 0 to 299, the second 300 to
  // 349. The third finds nothing unsent and makes no request, hence two requests in total.
  const QList<qint64> ids = cartes(350);
  compte();
  EXPECT_EQ(attendre(svc().pousser()), 300);
  EXPECT_EQ(idsEnvoyes(0), ids.mid(0, 300));
  EXPECT_EQ(envoye(ids.at(299)), QStringLiteral("oui"));
  EXPECT_EQ(envoye(ids.at(300)), QStringLiteral("non"));
  EXPECT_EQ(attendre(svc().pousser()), 50);
  EXPECT_EQ(idsEnvoyes(1), ids.mid(300));
  EXPECT_EQ(attendre(svc().pousser()), 0);
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminBrxT).size(), 2);
  const auto r = serveurEssai().requetesRecues(kCheminBrxT).first();
  EXPECT_EQ(r.champ(QStringLiteral("compte")), QStringLiteral("caisse@exemple.cd"));
  EXPECT_EQ(r.champ(QStringLiteral("device_id")), svc().identifiantAppareil());
  const QJsonObject premiere =
      QJsonDocument::fromJson(r.champ(QStringLiteral("lignes")).toUtf8()).array().first().toObject();
  // A line has a fixed set of 14 fields. The id goes as a JSON number, and a column the card never
  // filled goes as an explicit null instead of being left out.
  EXPECT_EQ(premiere.size(), 14);
  EXPECT_TRUE(premiere.value(QStringLiteral("id")).isDouble());
  EXPECT_TRUE(premiere.value(QStringLiteral("reference")).isNull());
}

TEST_F(BrivexService, AcknowledgementsAndRefusals) {
  const QList<qint64> ids = cartes(3);
  compte();
  // The order of the cases matters. The first acknowledges ids[0] and ids[1] and leaves ids[2]
  // unsent, so the refusals that follow still have a card to push. In that first list "x" and -4
  // are not usable ids and are passed over, which gives 2. An empty message means that the error's
  // text is not checked.
  const struct {
    QByteArray corps;
    int statut;
    int acceptes;  // -1: fails
    QString message;
  } cas[] = {
      {R"({"status":"success","acceptes":["x",)" + QByteArray::number(ids[0]) + "," +
           QByteArray::number(ids[1]) + ",-4]}",
       200,
       2,
       {}},
      {R"({"status":"error","message":"Quota atteint"})", 200, -1, QStringLiteral("Quota atteint")},
      {R"({"status":"error"})", 200, -1, QStringLiteral("Envoi refusé")},
      {"<html>panne</html>", 200, -1, {}},
      {"{}", 500, -1, {}},
  };
  for (const auto& c : cas) {
    serveurEssai().setComportement(kCheminBrxT, {0, c.statut, c.corps, "application/json"});
    if (c.acceptes >= 0) {
      EXPECT_EQ(attendre(svc().pousser()), c.acceptes);
      continue;
    }
    try {
      attendre(svc().pousser());
      ADD_FAILURE() << c.corps.constData();
    } catch (const ErreurMeruva& e) {
      if (!c.message.isEmpty()) {
        EXPECT_EQ(e.message(), c.message);
      }
    }
    EXPECT_EQ(envoye(ids[2]), QStringLiteral("non")) << "a refusal marks nothing";
  }
  EXPECT_EQ(envoye(ids[0]), QStringLiteral("oui"));
  EXPECT_EQ(envoye(ids[1]), QStringLiteral("oui"));
}

TEST_F(BrivexService, PushHangingPastItsLimitFails) {
  cartes(1);
  compte();
  horloge::simulerDelais(true);
  // The flag is shared with the server, which holds the answer while it is true. Setting it back
  // to false at the end lets the held request finish.
  const auto tenue = std::make_shared<std::atomic<bool>>(true);
  serveurEssai().setComportement(kCheminBrxT, {.retenue = tenue});
  // The answer never comes: the clock takes the push past its 40 s.
  EXPECT_THROW(attendre(svc().pousser(),
                        [] {
                          // The clock moves forward only once a request is in flight; moving it
                          // earlier would not count against the push's own limit.
                          if (serveurClientSuivi::requetesEnCours() > 0) horloge::avancer(40000);
                        }),
               ErreurServeur);
  tenue->store(false);
}

TEST_F(BrivexService, EditDuringPushStaysUnsentAndPushesNeverOverlap) {
  const QList<qint64> ids = cartes(2);
  compte();
  // The first push is held on the server until the edits are made and what they set off has run.
  struct Porte {
    ServeurEssai* serveur;
    std::atomic<bool> ouverte{false};
    // enVol counts the requests inside the interceptor at one moment and maxEnVol keeps its peak.
    // A peak of 1 shows that two pushes never reached the server together.
    std::atomic<int> enVol{0}, maxEnVol{0};
  };
  const auto porte = std::make_shared<Porte>();
  porte->serveur = &serveurEssai();
  serveurEssai().setIntercepteur([porte](const RequeteHttp&) -> std::optional<ReponseHttp> {
    const int n = ++porte->enVol;
    porte->maxEnVol = std::max(porte->maxEnVol.load(), n);
    // Holds the request until the gate opens, or until patienter() reports false, so that the loop
    // has a way out other than the gate. Returning nullopt then hands the request on to the
    // server's usual answer.
    while (!porte->ouverte && porte->serveur->http().patienter(5)) {
    }
    --porte->enVol;
    return std::nullopt;
  });
  auto premiere = svc().pousser();
  // The edits must come after the request has arrived: made earlier, they would be part of the
  // first push and nothing would have changed since sending.
  ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kCheminBrxT).isEmpty(); }));
  svc().modifier(ids[0], carteBrxT(QStringLiteral("Modifiée"), QStringLiteral("999")));
  svc().modifier(ids[1], carteBrxT(QStringLiteral("Modifiée aussi"), QStringLiteral("998")));
  epuiserEvenements();
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1) << "the background push waits for the first";
  porte->ouverte = true;
  // The server acknowledges both cards, so the push reports 2, yet neither may be marked sent:
  // what it acknowledged is the version before the edit.
  EXPECT_EQ(attendre(std::move(premiere)), 2);
  EXPECT_EQ(envoye(ids[0]), QStringLiteral("non")) << "changed since it was sent";
  // The background push asked for by the edits follows, alone, and sends the new versions.
  ASSERT_TRUE(attendreQue([] { return !svc().pousseeEnCours(); }));
  // Nothing is left to send, so the background push has already delivered the edits. With the
  // first push that makes the two requests counted below.
  EXPECT_EQ(attendre(svc().pousser()), 0);
  EXPECT_EQ(envoye(ids[0]), QStringLiteral("oui"));
  EXPECT_EQ(envoye(ids[1]), QStringLiteral("oui"));
  EXPECT_EQ(porte->maxEnVol.load(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminBrxT).size(), 2);
}

class BrivexRecuperation : public BrivexService {
 protected:
  // The price is a JSON number here while local cards hold it as text; a pull must store it as
  // "3".
  static QJsonObject carteServeur(const QString& code, const QString& nom) {
    return {{QStringLiteral("code"), code},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("prix"), 3},
            {QStringLiteral("maj_le"), QStringLiteral("2026-01-02T10:00:00.000")}};
  }
};

TEST_F(BrivexRecuperation, ServerCopyWinsAndBlankCodesAreSkipped) {
  // Two local cards share a code, and the server's version may replace only the first of them.
  const qint64 a = svc().enregistrer(carteBrxT(QStringLiteral("Local A"), QStringLiteral("5000")));
  const qint64 b = svc().enregistrer(carteBrxT(QStringLiteral("Local B"), QStringLiteral("5000")));
  attendreQue([] { return !svc().pousseeEnCours(); });
  const QString compteT = QStringLiteral("caisse@exemple.cd");
  // The server's card has spaces around its code and is marked deleted. It must still find local
  // card "5000", store the code trimmed and pass its deleted state on.
  QJsonObject supprimee = carteServeur(QStringLiteral(" 5000 "), QStringLiteral("Serveur"));
  supprimee.insert(QStringLiteral("statut"), QStringLiteral("1"));
  brx_essai::deposer(serveurEssai(), compteT, QStringLiteral("autre"), 1, supprimee);
  brx_essai::deposer(serveurEssai(), compteT, QStringLiteral("autre"), 2,
                     carteServeur(QStringLiteral("  "), {}));
  QJsonObject nouvelle{{QStringLiteral("code"), QStringLiteral("7000")},
                       {QStringLiteral("nom"), QStringLiteral("Neuve")}};
  brx_essai::deposer(serveurEssai(), compteT, QStringLiteral("autre"), 3, nouvelle);
  compte();
  // Three lines were deposited and two count: one updates card A and one inserts 7000, while the
  // blank code is skipped. The account was set after the local saves so that no push of them gets
  // in between.
  EXPECT_EQ(attendre(svc().tirer()), 2);

  const Row ra = ligne(a);
  EXPECT_EQ(ra.value(QStringLiteral("nom")).toString(), QStringLiteral("Serveur"));
  EXPECT_EQ(ra.value(QStringLiteral("code")).toString(), QStringLiteral("5000"));
  EXPECT_EQ(ra.value(QStringLiteral("prix")).toString(), QStringLiteral("3"));
  EXPECT_EQ(ra.value(QStringLiteral("statut")).toString(), QStringLiteral("1"));
  EXPECT_EQ(ra.value(QStringLiteral("envoye")).toString(), QStringLiteral("oui"));
  EXPECT_EQ(ligne(b).value(QStringLiteral("nom")).toString(), QStringLiteral("Local B"))
      << "only the first match";
  const Rows neuves = svc().produits(QStringLiteral("7000"));
  ASSERT_EQ(neuves.size(), 1);
  // The server's card had no maj_le, type_code or cree_le: the first stays empty, the second
  // becomes "barres" and the third is filled in.
  EXPECT_EQ(neuves.first().value(QStringLiteral("maj_le")).toString(), QString());
  EXPECT_EQ(neuves.first().value(QStringLiteral("type_code")).toString(), QStringLiteral("barres"));
  EXPECT_FALSE(neuves.first().value(QStringLiteral("cree_le")).toString().isEmpty());
}

TEST_F(BrivexRecuperation, FailureInsideTheBatchWritesNothing) {
  compte();
  // RAISE(ABORT) undoes the failing statement and leaves earlier ones in place. A count of 0 with
  // card "100" in the same batch therefore needs one transaction around the whole pull.
  semis(svc().base())
      .execute(QStringLiteral(
          "CREATE TRIGGER panne_brx BEFORE INSERT ON brx_produits WHEN NEW.code = 'PANNE' BEGIN SELECT "
          "RAISE(ABORT, 'panne'); END"));
  const QString compteT = QStringLiteral("caisse@exemple.cd");
  brx_essai::deposer(serveurEssai(), compteT, QStringLiteral("x"), 1,
                     carteServeur(QStringLiteral("100"), QStringLiteral("A")));
  brx_essai::deposer(serveurEssai(), compteT, QStringLiteral("x"), 2,
                     carteServeur(QStringLiteral("PANNE"), QStringLiteral("B")));
  EXPECT_THROW(attendre(svc().tirer()), ErreurMeruva);
  EXPECT_EQ(svc()
                .base()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM brx_produits"))
                .first()
                .value(QStringLiteral("n"))
                .toInt(),
            0);

  // An error answer without a message falls back to the service's own text for reading, which
  // differs from the one for sending.
  serveurEssai().setComportement(kCheminBrxT, {0, 200, R"({"status":"error"})", "application/json"});
  try {
    attendre(svc().tirer());
    ADD_FAILURE();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Lecture refusée"));
  }
}
}  // namespace
