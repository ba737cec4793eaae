#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ecole_support.h"
#include "secteurs/ecole/liste_ecole_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The message shown under a field in error, empty when none.
inline QString erreurChampTexte(const QWidget* champ) {
  const QLabel* l = erreurChamp::etiquette(champ);
  return l ? l->text() : QString();
}

// The school of TestEcole with a shown navigator, an Admin signed in and the list screens' helpers.
class TestStructureEcole : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    PreferencesStore::instance().setString("role", "Admin");
    PreferencesStore::instance().setString("secteur", "ECOLE");
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
  }
  void TearDown() override {
    fermerDialogues();
    delete _nav;
    epuiserEvenements();
    horloge::simulerDelais(false);
    TestEcole::TearDown();
  }

  // The screen pushed, its first list drawn.
  template <typename T>
  T* ouvrir() {
    auto* e = new T;
    _nav->push(e);
    EXPECT_TRUE(attendrePret(e));
    return e;
  }
  static bool attendrePret(ListeEcoleScreen* e) {
    return attendreQue([e] { return !e->occupe() && e->page() != "attente"; });
  }
  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  static QStringList noms(const Rows& lignes) {
    QStringList n;
    for (const Row& l : lignes) n << l.value("nom").toString();
    return n;
  }
  // The rows of the last push to that path, as the stand-in received them.
  QJsonArray dernierePoussee(const QString& chemin, const QString& champ) {
    const QList<RequeteHttp> r = serveurEssai().requetesRecues(chemin);
    if (r.isEmpty()) return {};
    return QJsonDocument::fromJson(r.last().valeur(champ).toUtf8()).array();
  }
  int poussees(const QString& chemin) { return int(serveurEssai().requetesRecues(chemin).size()); }
  // Pupil `m` paid `pv` of fee `code` for that year, on 1 November 2026.
  void paiementFrais(const QString& m, double pv, const QString& code, const QString& annee) {
    semer("ventes", {{"barcode", m},
                     {"id_categorie", code},
                     {"id_produit", code},
                     {"operation", annee},
                     {"pv", pv},
                     {"status", "0"},
                     {"nature", "PAIEMENT FRAIS"},
                     {"date_operation", "2026-11-01"}});
  }

  // PNGs of a widget in both themes under MERUVA_CAPTURES.
  static void capturer(QWidget* w, const QString& nom) {
    if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    capturerDeuxThemes(w, QStringLiteral("ecole_") + nom);
    epuiserEvenements();
  }

  Navigateur* _nav = nullptr;
};
