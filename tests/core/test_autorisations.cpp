/*
 * Checks how permission requests are queued, answered and survived when the platform fails. Each
 * scenario but the first installs a fake platform made of callbacks, then drives Autorisations and
 * checks its answers, along with the calls the fake recorded where their order or absence matters.
 * The platform is shared static state, so the fixture puts the default back after each test.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <QFuture>
#include <QPromise>
#include <memory>

#include "core/autorisations.h"
#include "core/erreur.h"
#include "support/fixtures.h"

namespace {
// A system whose camera request waits for the test; storage is granted, photos unreadable.
struct SystemeEssai {
  QStringList journal;  // "lire:<n>", "demander:<n>", "fin:<n>"
  // While null, requests are answered at once; when set, each request is held until the test
  // finishes the promise.
  std::shared_ptr<QPromise<void>> reponseCamera;
  bool demandeEchoue = false;

  // The callbacks capture `this`, so the object must outlive any call or suspended request that
  // goes through the returned platform.
  PlateformeAutorisations plateforme() {
    PlateformeAutorisations p;
    p.lire = [this](Permission perm) -> QCoro::Task<StatutAutorisation> {
      journal << "lire:" + nom(perm);
      // The read is journalled before the throw, so a failed read still leaves its trace. The
      // exception reaches whoever awaits the task.
      if (perm == Permission::Photos) throw ErreurMeruva("service absent");
      co_return perm == Permission::Stockage ? StatutAutorisation::Accordee : StatutAutorisation::Refusee;
    };
    p.demander = [this](Permission perm) -> QCoro::Task<StatutAutorisation> {
      journal << "demander:" + nom(perm);
      if (demandeEchoue) throw ErreurMeruva("greffon en panne");
      if (reponseCamera) {
        QFuture<void> attente = reponseCamera->future();
        co_await attente;
      }
      journal << "fin:" + nom(perm);
      co_return StatutAutorisation::Accordee;
    };
    return p;
  }
  static QString nom(Permission p) {
    return p == Permission::Camera ? "camera" : p == Permission::Stockage ? "stockage" : "photos";
  }
};

class AutorisationsTest : public ::testing::Test {
 protected:
  // Without this reset the next test would inherit callbacks pointing at objects that died with
  // the previous test body.
  void TearDown() override { Autorisations::setPlateforme({}); }
};

// No platform is installed here: the default one grants everything.
TEST_F(AutorisationsTest, UnPosteDeTravailAccordeTout) {
  for (Permission p : {Permission::Camera, Permission::Stockage, Permission::Photos}) {
    EXPECT_EQ(attendre(Autorisations::demander(p)), StatutAutorisation::Accordee);
    EXPECT_TRUE(attendre(Autorisations::accordee(p)));
  }
}

TEST_F(AutorisationsTest, UneDemandeALaFoisMaisUneAutorisationAccordeeRepondTout) {
  SystemeEssai s;
  s.reponseCamera = std::make_shared<QPromise<void>>();
  s.reponseCamera->start();
  Autorisations::setPlateforme(s.plateforme());
  std::optional<StatutAutorisation> premiere, seconde;
  // The lambda captures nothing and takes its target by reference, because a coroutine may resume
  // long after the call; both optionals outlive the waits in this test.
  auto attendreStatut = [](std::optional<StatutAutorisation>& r) -> QCoro::Task<> {
    r = co_await Autorisations::demander(Permission::Camera);
  };
  auto t1 = attendreStatut(premiere);
  auto t2 = attendreStatut(seconde);
  epuiserEvenements();
  // Granted storage answers at once while the camera waits for the user.
  EXPECT_TRUE(attendre(Autorisations::accordee(Permission::Stockage)));
  // Both callers have started, yet only one request has reached the system: the second is still
  // queued.
  EXPECT_EQ(s.journal.count("demander:camera"), 1);
  EXPECT_FALSE(premiere || seconde);
  // One promise serves both requests: once it is finished, the second request finds its future
  // already complete and does not wait.
  s.reponseCamera->finish();
  ASSERT_TRUE(attendreQue([&] { return premiere && seconde; }));
  EXPECT_EQ(*premiere, StatutAutorisation::Accordee);
  // The second system request started only once the first had ended.
  const int fin1 = s.journal.indexOf("fin:camera");
  // This also proves that a second request took place: with only one, the last "demander:camera"
  // would come before "fin:camera" and the check would fail.
  EXPECT_LT(fin1, s.journal.lastIndexOf("demander:camera"));
}

TEST_F(AutorisationsTest, EtatIllisibleOuDemandeEnEchecNeFontJamaisEchouer) {
  SystemeEssai s;
  Autorisations::setPlateforme(s.plateforme());
  CaptureJournal journal;
  // A state that cannot be read counts as refused, and the user is not asked.
  EXPECT_EQ(attendre(Autorisations::demander(Permission::Photos)), StatutAutorisation::Refusee);
  EXPECT_FALSE(s.journal.contains("demander:photos"));
  EXPECT_TRUE(journal.contient("Autorisations : état indéterminé (service absent)"));

  s.demandeEchoue = true;
  EXPECT_FALSE(attendre(Autorisations::accordee(Permission::Camera)));
  EXPECT_TRUE(journal.contient("Autorisations : demande refusée par le greffon (greffon en panne)"));
  // The camera is read, asked for, then read again after the request fails; that second read still
  // says refused, hence the false above.
  EXPECT_EQ(s.journal, (QStringList{"lire:photos", "lire:camera", "demander:camera", "lire:camera"}));
  // The queue goes on after a failure.
  s.demandeEchoue = false;
  // The fake always reads the camera as refused, so this true can only come from the answer to the
  // request.
  EXPECT_TRUE(attendre(Autorisations::accordee(Permission::Camera)));
}

// Files are reachable through the storage, else the photos; when neither is granted both are asked
// again, and only a permanent refusal sends the user to the settings.
TEST_F(AutorisationsTest, AccesFichiersParLeStockageOuLesPhotos) {
  using S = StatutAutorisation;
  // One scenario: the two permission states, whether file access is expected, and whether the
  // settings should open.
  struct Cas {
    const char* nom;
    S stockage, photos;  // what the system reads and answers for each
    bool accorde;
    bool reglages;
  };
  const Cas cas[] = {
      {"stockage", S::Accordee, S::Refusee, true, false},
      {"photos", S::Refusee, S::Accordee, true, false},
      {"aucun", S::Refusee, S::Limitee, false, false},
      {"photos refusees pour de bon", S::Refusee, S::RefuseeDefinitivement, false, true},
  };
  for (const Cas& c : cas) {
    QStringList demandes;
    int reglages = 0;
    PlateformeAutorisations p;
    // Reading and requesting share this function, so asking never improves a state: a case refused
    // at first stays refused.
    const auto statut = [c](Permission perm) { return perm == Permission::Stockage ? c.stockage : c.photos; };
    p.lire = [statut](Permission perm) -> QCoro::Task<StatutAutorisation> { co_return statut(perm); };
    p.demander = [statut, &demandes](Permission perm) -> QCoro::Task<StatutAutorisation> {
      demandes << SystemeEssai::nom(perm);
      co_return statut(perm);
    };
    // A counter rather than a flag, so that opening the settings twice for one access would be
    // caught.
    p.ouvrirReglages = [&reglages] { ++reglages; };
    Autorisations::setPlateforme(p);
    EXPECT_EQ(attendre(Autorisations::accesFichiers()), c.accorde) << c.nom;
    EXPECT_EQ(reglages, c.reglages ? 1 : 0) << c.nom;
    // Storage granted never asks for the photos.
    if (c.stockage == S::Accordee) {
      EXPECT_TRUE(demandes.isEmpty()) << c.nom;
    }
  }
}
}  // namespace
