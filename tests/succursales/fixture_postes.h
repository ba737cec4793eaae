#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "auth/preferences_protegees.h"
#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "succursales/plateforme_poste.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"

// A signed-in owner (the stand-in's Admin), a root window with its navigator, and a platform whose
// position and permissions the test sets.
class TestPostes : public TestServeurEssai {
 protected:
  static constexpr const char* kEmail = "chef@meruva.cd";
  static constexpr const char* kMotDePasse = "secret123";

  void SetUp() override {
    TestServeurEssai::SetUp();
    idm = serveurEssai().avecBase([&](ConnexionSqlite& base) {
      UtilisateurEssai u;
      u.email = QString::fromLatin1(kEmail);
      u.motDePasse = QString::fromLatin1(kMotDePasse);
      u.entreprise = QStringLiteral("Boutique Kin");
      u.secteur = QStringLiteral("SUPERMARCHE");
      u.nom = QStringLiteral("Mukendi");
      const qint64 id = utilisateurs_essai::creerUtilisateur(base, u);
      return base.rawQuery(QStringLiteral("SELECT idm FROM utilisateurs WHERE id = ?"), {id})
          .first()
          .value(QStringLiteral("idm"))
          .toString();
    });
    // The account comes first because its idm is read back from the server's database; the
    // preferences must name that same idm.
    reglerPreferences(
        {QStringLiteral("idm=") + idm, "idsuc=S1", "username=" + QString::fromLatin1(kEmail), "nom=Mukendi"});
    PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, QString::fromLatin1(kMotDePasse));
    auto& f = plateformePoste::courantes();
    f.localisationActive = [this] { return localisation; };
    f.permission = [this] { return std::optional(permission); };
    f.demanderPermission = [this] {
      ++demandesPermission;
      return permission;
    };
    // An empty optional means that the platform cannot tell.
    f.toujours = [] { return std::optional<bool>(); };
    f.position = [this](bool haute, int) -> QCoro::Task<std::optional<plateformePoste::Position>> {
      precisionsDemandees << haute;
      co_return position;
    };
    f.jetonPush = [] { return QStringLiteral("jeton-plateforme"); };
    horloge::fixer(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0, 500)));
  }
  void TearDown() override {
    // The hooks capture this fixture, so they are dropped before it goes. The root is cleared
    // before the window that owns the navigator is deleted.
    plateformePoste::reinitialiser();
    horloge::reinitialiser();
    Navigateur::setRacine(nullptr);
    delete fenetre;
    TestServeurEssai::TearDown();
  }
  // The root window as the application builds it: the navigator inside a window of its own.
  Navigateur* ouvrirFenetre() {
    // No parent owns the window: TearDown deletes it, and a test that never opens one leaves a
    // null pointer, which delete accepts.
    fenetre = new QWidget;
    fenetre->resize(800, 600);
    auto* l = new QVBoxLayout(fenetre);
    l->setContentsMargins(0, 0, 0, 0);
    auto* nav = new Navigateur(fenetre);
    l->addWidget(nav);
    Navigateur::setRacine(nav);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pageAccueil"));
    nav->push(page);
    fenetre->show();
    return nav;
  }

  QString idm;
  bool localisation = true;
  plateformePoste::Permission permission = plateformePoste::Permission::EnUtilisation;
  int demandesPermission = 0;
  // The decimals show whether a coordinate is sent in full, and 12.6 whether the precision is
  // rounded, to 13.
  std::optional<plateformePoste::Position> position =
      plateformePoste::Position{-4.32171234, 15.31223456, 12.6};
  QList<bool> precisionsDemandees;
  QWidget* fenetre = nullptr;
};
