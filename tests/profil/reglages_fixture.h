#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <functional>
#include <ostream>

#include "auth/preferences_protegees.h"
#include "core/options_tenant.h"
#include "core/preferences_store.h"
#include "profil/notice_profil.h"
#include "profil/profile_screen.h"
#include "profil/section_profil.h"
#include "profil_fixture.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"

inline const QString kFidReglages = QStringLiteral("/meruva/mob/api_fidelite_reglages.php");
inline const QString kOptions = QStringLiteral("/meruva/mob/api_options_tenant.php");
using Ton = noticeProfil::Ton;

// The profile opened on one section, with the stand-in's answers scripted per case.
class TestReglagesEntreprise : public TestProfil {
 protected:
  void SetUp() override {
    TestProfil::SetUp();
    OptionsTenant::setLecteurMotDePasse(
        [] { return PreferencesProtegees::lire(PreferencesProtegees::kPassword); });
  }
  void TearDown() override {
    OptionsTenant::setLecteurMotDePasse(nullptr);
    noticeProfil::oublier();
    TestProfil::TearDown();
  }
  template <typename T>
  T* ouvrirSection(const QString& titre, const QString& role = QStringLiteral("Admin"),
                   const std::function<void()>& avant = {}) {
    connecter(role);
    PreferencesStore::instance().setString(QStringLiteral("id"), QStringLiteral("7"));
    if (avant) avant();
    ouvrir(1000, 1400);
    _titre = titre;
    SectionProfil* s = ecran->section(titre);
    EXPECT_NE(s, nullptr) << titre.toStdString();
    if (!s) return nullptr;
    s->basculer();
    epuiserEvenements();
    return s->corps() ? qobject_cast<T*>(s->corps()) : nullptr;
  }
  // The profile of a user who is not the owner, opened on one section; the device keeps its
  // preferences from one opening to the next.
  template <typename T = QWidget>
  T* ouvrirSur(const QString& titre, const std::function<void()>& avant = {}) {
    if (idm.isEmpty()) connecter(QStringLiteral("User"));
    if (avant) avant();
    ouvrir(1000, 1400);
    _titre = titre;
    SectionProfil* s = ecran->section(titre);
    EXPECT_NE(s, nullptr) << titre.toStdString();
    if (!s) return nullptr;
    if (!s->estOuverte()) s->basculer();
    epuiserEvenements();
    return qobject_cast<T*>(s->corps());
  }
  template <typename W = QCheckBox>
  W* w(const QString& nom) {
    W* x = ecran->findChild<W*>(nom);
    EXPECT_NE(x, nullptr) << nom.toStdString();
    return x;
  }
  // The open section's card, in both themes.
  void capturerSection(const QString& nom, const QString& titre = {}) {
    capturer(nom, ecran->section(titre.isEmpty() ? _titre : titre));
  }
  QString _titre;
  static QString pref(const QString& cle) { return PreferencesStore::instance().texte(cle); }
  void serveurInjoignable() { qputenv("MERUVA_SERVEUR", "http://127.0.0.1:9"); }
  void serveurJoignable() { qputenv("MERUVA_SERVEUR", _serveurEssai->adresse().toUtf8()); }

  // The answer cases every firm-wide save goes through.
  enum class Cas {
    Acceptee,
    RefuseeMessage,
    RefuseeSansMessage,
    AutreStatut,
    NonJson,
    Injoignable,
    NonAdmin,
    SansIdm
  };
  // What the notice says after the setting's name in each case; `objet`: what only the
  // administrator applies to every device; `acceptee`: when the other devices take the setting.
  struct Reponse {
    Cas cas;
    QString fin;
    Ton ton;
  };
  static QList<Reponse> reponses(const QString& objet,
                                 const QString& acceptee = QStringLiteral("dans la minute.")) {
    const QString ici =
        " enregistré. Enregistré sur ce poste. Les autres postes l'auront dès que la connexion revient.";
    return {
        {Cas::Acceptee, " enregistré pour toute l'entreprise. Les autres postes l'appliqueront " + acceptee,
         Ton::Succes},
        {Cas::RefuseeMessage, " enregistré. Refusé ici.", Ton::Attention},
        {Cas::RefuseeSansMessage, " enregistré. Réponse inattendue du serveur.", Ton::Attention},
        {Cas::AutreStatut, " enregistré. Le serveur a répondu 503.", Ton::Attention},
        {Cas::NonJson, ici, Ton::Attention},
        {Cas::Injoignable, ici, Ton::Attention},
        {Cas::NonAdmin,
         " enregistré. Enregistré sur ce poste seulement : seul l'administrateur applique " + objet +
             " à tous les postes.",
         Ton::Attention},
        {Cas::SansIdm, " enregistré. Session incomplète : reconnectez-vous.", Ton::Attention}};
  }
  void preparer(Cas c, const QString& chemin) {
    serveurJoignable();
    serveurEssai().effacerComportements();
    const QByteArray json = QByteArrayLiteral("application/json");
    auto& p = PreferencesStore::instance();
    reglerPreferences({"role=Admin", QStringLiteral("idm=") + idm, "id=7"});
    switch (c) {
      case Cas::Acceptee:
        break;
      case Cas::RefuseeMessage:
        serveurEssai().setComportement(chemin,
                                       {0, 200, R"({"status":"error","message":"Refusé ici."})", json});
        break;
      case Cas::RefuseeSansMessage:
        serveurEssai().setComportement(chemin, {0, 200, R"({"status":"error"})", json});
        break;
      case Cas::AutreStatut:
        serveurEssai().setComportement(chemin, {0, 503, "indisponible", json});
        break;
      case Cas::NonJson:
        serveurEssai().setComportement(chemin, {0, 200, "<html>maintenance</html>", "text/html"});
        break;
      case Cas::Injoignable:
        serveurInjoignable();
        break;
      case Cas::NonAdmin:
        p.setString(QStringLiteral("role"), QStringLiteral("User"));
        break;
      case Cas::SansIdm:
        p.remove(QStringLiteral("idm"));
        break;
    }
  }
};
