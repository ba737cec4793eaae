#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <memory>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "notifications/push_service.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "serveur_essai/endpoint_portail_parent.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

inline const QString kApiParent = QStringLiteral("/meruva/mob/api_parent_mobile.php");
inline const QString kApiCommuniques = QStringLiteral("/meruva/mob/api_communiques_ecole.php");

// A navigator with a plain first page and the portal's pages registered, over the stand-in whose
// parent 0812345678 has two children at the school M1 and one at M2.
class TestPortail : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    PushService::reinitialiser();
    theme::appliquer(false);
    // Must come before the push below, which finds pages by their registered name.
    raccorderPortailParents();
    nav = std::make_unique<Navigateur>();
    nav->resize(1000, 720);
    nav->push(QStringLiteral("PageDeDepart"));
    nav->show();
  }
  void TearDown() override {
    fermerDialogues();
    nav.reset();
    epuiserEvenements();
    theme::appliquer(false);
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    PushService::reinitialiser();
    TestServeurEssai::TearDown();
  }

  // The two M1 children are separated by the M2 one, so a page that grouped neighbouring rows
  // would fail. Amani comes first, which makes M1 the school a home opens on.
  void semerFamille() {
    ajouterEnfantPortail(
        serveurEssai(),
        {QStringLiteral("+243 812 345 678"), QStringLiteral("maman@exemple.cd"), QStringLiteral("M1"),
         QStringLiteral("Complexe Scolaire Lumière"), QStringLiteral("A001"), QStringLiteral("Amani Kabila"),
         QStringLiteral("S1"), QStringLiteral("O1"), QStringLiteral("C1"), QStringLiteral("Fille")});
    ajouterEnfantPortail(
        serveurEssai(),
        {QStringLiteral("+243 812 345 678"), QStringLiteral("maman@exemple.cd"), QStringLiteral("M2"),
         QStringLiteral("Institut Horizon"), QStringLiteral("B002"), QStringLiteral("Baraka Kabila"),
         QStringLiteral("S2"), QString(), QString(), QStringLiteral("Garçon")});
    ajouterEnfantPortail(
        serveurEssai(),
        {QStringLiteral("+243 812 345 678"), QStringLiteral("maman@exemple.cd"), QStringLiteral("M1"),
         QStringLiteral("Complexe Scolaire Lumière"), QStringLiteral("A003"), QStringLiteral("Chance Kabila"),
         QStringLiteral("S1"), QStringLiteral("O2"), QStringLiteral("C4"), QStringLiteral("Garçon")});
  }
  // A token the stand-in accepts for the telephone, stored as a sign-in would.
  QString jetonValide(const QString& telephone = QStringLiteral("0812345678")) {
    const QString jeton = QStringLiteral("jeton-essai");
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      // The key is the last nine digits, so 0812345678 is stored as 812345678, the ending it
      // shares with the +243 form used in semerFamille. The expiry is one day after the current
      // time of horloge.
      b.rawUpdate(
          QStringLiteral("INSERT OR REPLACE INTO portail_jetons (token, cle_tel, expire) VALUES (?, ?, ?)"),
          {jeton, telephone.right(9), horloge::maintenant().toSecsSinceEpoch() + 24 * 3600});
    });
    return jeton;
  }

  // The form fields of a request, in the order sent.
  static QList<QPair<QString, QString>> champs(const RequeteHttp& r) {
    QList<QPair<QString, QString>> c;
    for (const auto& p : QUrlQuery(QString::fromUtf8(r.corps)).queryItems(QUrl::FullyDecoded)) c.append(p);
    return c;
  }
  static QStringList noms(const RequeteHttp& r) {
    QStringList n;
    for (const auto& p : champs(r)) n << p.first;
    return n;
  }
  QList<RequeteHttp> actions(const QString& action, const QString& chemin = kApiParent) {
    QList<RequeteHttp> l;
    for (const RequeteHttp& r : etapesRecues(serveurEssai().requetesRecues(chemin)))
      if (r.valeur(QStringLiteral("action")) == action) l.append(r);
    return l;
  }
  // One answer of the stand-in in place of the endpoint's.
  void repondre(const QString& chemin, const QByteArray& corps, int statut = 200, int fois = 1,
                int delaiMs = 0) {
    repondreJson(chemin, statut, corps, fois, delaiMs);
  }

  template <typename T = QWidget>
  T* page() {
    // Null when the current page is of another type.
    return qobject_cast<T*>(nav->courant());
  }
  template <typename T>
  static T* enfant(QWidget* w, const char* nom) {
    return w ? w->findChild<T*>(QString::fromLatin1(nom)) : nullptr;
  }
  static QStringList textes(QWidget* w, const char* nom) {
    QStringList t;
    // isVisibleTo(w) ignores whether w itself is on screen but leaves out labels hidden inside it,
    // so an empty list means nothing is shown under that name.
    for (auto* l : w->findChildren<QLabel*>(QString::fromLatin1(nom)))
      if (l->isVisibleTo(w)) t << l->text();
    return t;
  }
  // Looks once, without waiting: the dialog must already be open when this is called.
  static QDialog* dialogue(const QString& nom) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == nom) return d;
    return nullptr;
  }

  // With MERUVA_CAPTURES set: the window and the dialogs over it, in both themes.
  void capturer(const QString& nom, QWidget* dessus = nullptr) {
    if (!qEnvironmentVariableIsSet("MERUVA_CAPTURES")) return;
    const QDir dossier(qEnvironmentVariable("MERUVA_CAPTURES"));
    dossier.mkpath(QStringLiteral("."));
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      laisserPasserTempsReel(250);  // an image for review: fades and slides end, which no event marks
      epuiserEvenements();
      QWidget* cible = dessus ? dessus : nav.get();
      cible->grab().save(
          dossier.filePath(nom + (sombre ? QStringLiteral("_sombre.png") : QStringLiteral("_clair.png"))));
    }
    // Leaves the light theme of SetUp in force, so the checks after a capture run as they would
    // without one.
    theme::appliquer(false);
    epuiserEvenements();
  }

  std::unique_ptr<Navigateur> nav;
};
