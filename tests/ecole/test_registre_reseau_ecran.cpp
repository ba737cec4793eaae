// The local-network register's screens on the serving post: the redirect from the pupil register,
// the list, the deletion, the pupil form and the detail sheet.
#include <qcoro/qcorotimer.h>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/taches.h"
#include "registre_reseau_support.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/detail_frais_reseau_sheet.h"
#include "secteurs/ecole/dialogue_apprenant_reseau.h"
#include "secteurs/ecole/registre_reseau_screen.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"

// Exercises the register as the serving post shows it, with its own database behind it and no
// network peer. Each test registers the three screens by name, seeds two pupils, opens a page
// through the navigator and then acts on its widgets. Results are read back from the rows the
// screen holds, from SQL, from the last bar message or from the produced PDF. The clock,
// permissions, preferences and documents folder are replaced where a result depends on them, and
// have to be set before the action that reads them.
class EcranRegistreReseau : public TestRegistreReseau {
 protected:
  void SetUp() override {
    TestRegistreReseau::SetUp();
    Pages::enregistrer("ApprenantsServeurScreen",
                       [](const QVariantMap&) { return new ApprenantsServeurScreen; });
    Pages::enregistrer("ApprenantsClientScreen",
                       [](const QVariantMap&) { return new ApprenantsClientScreen; });
    Pages::enregistrer("ApprenantsScreen", [](const QVariantMap&) { return new ApprenantsScreen; });
    eleve("Amani", "Jean", "M", "260101000001", {{"tot_frais", 100.0}});
    eleve("Bahati", "Grace", "F", "260101000002");
  }
  void TearDown() override {
    for (const char* p : {"ApprenantsServeurScreen", "ApprenantsClientScreen", "ApprenantsScreen"})
      Pages::retirer(p);
    TestRegistreReseau::TearDown();
  }
  ApprenantsServeurScreen* ouvrir(Navigateur& nav) {
    nav.resize(900, 700);
    nav.show();
    auto* e = qobject_cast<ApprenantsServeurScreen*>(nav.push("ApprenantsServeurScreen"));
    // Lets the pending events run so that the first list is loaded when this returns; callers read
    // rows() straight away without waiting.
    epuiserEvenements();
    return e;
  }
  // Returns the first row with that name, or an empty row when none is listed, which a test uses
  // to show that a pupil has gone.
  static Row ligneDe(RegistreReseauScreen* e, const QString& nom) {
    for (const Row& r : e->rows())
      if (r.value("nom") == nom) return r;
    return {};
  }
  // Sets only the fields named in the map and leaves the others as they are, so a partial map can
  // be laid over a filled form.
  static void remplir(DialogueApprenantReseau* d, const QHash<QString, QString>& valeurs) {
    for (auto it = valeurs.constBegin(); it != valeurs.constEnd(); ++it)
      d->champ(it.key())->setText(it.value());
  }
  // Thirteen values: the twelve required fields and postnom, which is optional. Code, total fees
  // and paid amount are absent, so remplir() does not touch them.
  static QHash<QString, QString> complet() {
    return {{"nom", "Neema"},
            {"postnom", "Kavira"},
            {"prenom", "Ange"},
            {"sexe", "F"},
            {"date_naissance", "2015-03-07"},
            {"classe", "C1"},
            {"section", "S-A"},
            {"optiona", "O1"},
            {"annee_entree", "A26"},
            {"adresse", "Av. 30 juin"},
            {"date_entree", "2026-09-01"},
            {"tel_tutaire", "0812"},
            {"tutaire", "Kavira Paul"}};
  }
};

// The serving role wins when both preferences say "oui", and the plain register stays only when
// both say "non".
TEST_F(EcranRegistreReseau, LeRegistreSeRemplaceParLeJumeauDuPoste) {
  const struct {
    const char* serveur;
    const char* client;
    const char* attendu;
  } cas[] = {{"oui", "oui", "ApprenantsServeurScreen"},
             {"oui", "non", "ApprenantsServeurScreen"},
             {"non", "oui", "ApprenantsClientScreen"},
             {"non", "non", "ApprenantsScreen"}};
  for (const auto& c : cas) {
    // An address is given so that the client's screen has one to use; with none it would open its
    // address dialog.
    reglerPreferences({QStringLiteral("reseau_local_serveur=") + c.serveur,
                       QStringLiteral("reseau_local=") + c.client, "server_url=http://127.0.0.1:9"});
    Navigateur nav;
    nav.resize(900, 700);
    nav.show();
    nav.push("ApprenantsScreen");
    EXPECT_TRUE(attendreQue([&] { return nav.courant()->objectName() == QLatin1String(c.attendu); }))
        << c.serveur << c.client << " " << nav.courant()->objectName().toStdString();
    // A depth of 1 shows that the plain register was replaced and not covered, so going back
    // cannot return to it and redirect again.
    EXPECT_EQ(nav.profondeur(), 1);
  }
}

TEST_F(EcranRegistreReseau, LaRechercheFiltreAChaqueFrappeEtLaSuppressionEstReserveeAuxAdmins) {
  // Zola is already marked deleted, so the list must show two pupils out of the three stored.
  eleve("Zola", "Ruth", "F", "260101000005", {{"status", "1"}});
  Navigateur nav;
  auto* e = ouvrir(nav);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->rows().size(), 2);
  EXPECT_EQ(e->findChild<QListView*>("listeApprenantsReseau")->model()->rowCount(), 2);
  capturer(nav.window(), "serveur_liste");
  auto* recherche = e->findChild<QLineEdit*>("rechercheApprenantsReseau");
  // Typed key by key, and the rows are read with no wait: the filter is applied within each
  // keystroke. "bah" finds Bahati, so case does not matter.
  QTest::keyClicks(recherche, "bah");
  EXPECT_EQ(e->rows().size(), 1);
  EXPECT_EQ(e->searchText(), "bah");
  recherche->clear();

  const qint64 id = ligneDe(e, "Amani").value("id").toLongLong();
  PreferencesStore::instance().setString("role", "User");
  attendre(e->deleteApprenant(id));
  EXPECT_EQ(BarreMessage::dernier(),
            "Vous n'êtes pas autorisé à supprimer, seul un utilisateur avec le rôle Admin peut supprimer.");
  EXPECT_EQ(sql("SELECT status FROM apprenants WHERE id = ?", {id}).value(0).value("status").toString(), "0");
  PreferencesStore::instance().setString("role", "Admin");
  // Marks each row as "oui" first, so that the "no" read after the deletion can only have been
  // written by it. That value makes the deletion count as a change still to be sent.
  DatabaseService::instance().execute("UPDATE apprenants SET etat = 'oui'");
  attendre(e->deleteApprenant(id));
  const Row r = sql("SELECT status, etat FROM apprenants WHERE id = ?", {id}).value(0);
  // The row remains in the table with status 1 and only leaves the list; it is not removed from
  // the database.
  EXPECT_EQ(r.value("status").toString(), "1");
  EXPECT_EQ(r.value("etat").toString(), "no");
  EXPECT_EQ(e->rows().size(), 1);
  EXPECT_TRUE(ligneDe(e, "Amani").isEmpty());
}

TEST_F(EcranRegistreReseau, LeFormulaireExigeDouzeChampsEtGardeSesValeursApresLEnregistrement) {
  Navigateur nav;
  auto* e = ouvrir(nav);
  DialogueApprenantReseau* d = e->showApprenantDialog();
  EXPECT_EQ(d->windowTitle(), "Ajouter un apprenant");
  EXPECT_EQ(d->champ("tot_frais")->text(), "0.00");
  EXPECT_EQ(d->champ("paye")->text(), "0.00");
  // Each required field left empty in turn; the optional ones never matter.
  for (const QString& manquant : complet().keys()) {
    if (manquant == "postnom") continue;
    // Each round starts from the full set, so the field emptied in the round before is filled
    // again and only one is missing at a time.
    QHash<QString, QString> v = complet();
    v[manquant].clear();
    remplir(d, v);
    EXPECT_FALSE(d->valeurs().has_value()) << manquant.toStdString();
    EXPECT_EQ(BarreMessage::dernier(), "Veuillez remplir les champs obligatoires. ");
  }
  QHash<QString, QString> v = complet();
  // Blanks alone pass the required check and are stored untrimmed: the rule is that the field is
  // not empty. The comma in "1500,5" is read as the decimal mark and gives 1500.5.
  v["adresse"] = "   ";
  v["tot_frais"] = "1500,5";
  remplir(d, v);
  // Fixed just before the save, since the new code is made from it: 31 December 2025, 23:59:59
  // gives 251231235959.
  horloge::fixer(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)));
  d->boutonEnregistrer()->click();
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Apprenant enregistré avec succès!"; }));
  const Row ecrit = sql("SELECT * FROM apprenants WHERE nom = 'Neema'").value(0);
  EXPECT_EQ(ecrit.value("code").toString(), "251231235959");
  EXPECT_EQ(ecrit.value("adresse").toString(), "   ");
  EXPECT_DOUBLE_EQ(ecrit.value("tot_frais").toDouble(), 1500.5);
  EXPECT_DOUBLE_EQ(ecrit.value("paye").toDouble(), 0);
  EXPECT_TRUE(ecrit.value("iu").toString().startsWith("ZEV"));
  EXPECT_EQ(ecrit.value("photo").toString(), "no");
  EXPECT_EQ(e->rows().size(), 3);
  // The serving post's form stays open with what was typed: saving again finds the pupil.
  ASSERT_TRUE(d->isVisible());
  EXPECT_EQ(d->champ("nom")->text(), "Neema");
  // The button is disabled while a save is running, and click() on a disabled button does nothing.
  // Without this wait the second save might never start.
  ASSERT_TRUE(attendreQue([&] { return d->boutonEnregistrer()->isEnabled(); }));
  d->boutonEnregistrer()->click();
  EXPECT_TRUE(attendreQue(
      [&] { return BarreMessage::dernier() == "Un apprenant avec ces informations existe déjà."; }));
  EXPECT_EQ(sql("SELECT id FROM apprenants WHERE nom = 'Neema'").size(), 1);
  // The amount is checked once the required fields are present. The comma form "-45,5" is
  // understood as a number and refused for its sign, so it gets a different message from text that
  // is no number.
  for (const auto& [saisi, refus] :
       {std::pair{"douze", "Total frais : « douze » n'est pas un nombre."},
        std::pair{"-45,5", "Total frais : un montant ne peut pas être négatif."}}) {
    d->champ("tot_frais")->setText(QString::fromUtf8(saisi));
    EXPECT_FALSE(d->valeurs().has_value()) << saisi;
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(refus));
  }
  d->reject();
}

TEST_F(EcranRegistreReseau, UneModificationGardeLeCodeEtRefuseUnCodeDejaPris) {
  Navigateur nav;
  auto* e = ouvrir(nav);
  DatabaseService::instance().update("apprenants", {{"photo", "p.jpg"}, {"paye", 30.0}}, "nom = 'Amani'");
  // The update above went straight to the database. The form is filled from the listed row, so the
  // list has to be reloaded for photo and paid total to reach it.
  attendre(e->rafraichirDonnees());
  DialogueApprenantReseau* d = e->showApprenantDialog(ligneDe(e, "Amani"));
  EXPECT_EQ(d->windowTitle(), "Modifier");
  EXPECT_EQ(d->champ("code")->text(), "260101000001");
  EXPECT_TRUE(d->champ("code")->isReadOnly());
  EXPECT_EQ(d->champ("paye")->text(), "30");
  remplir(d, complet());
  // complet() has just written "Neema" into the name, so it is put back here; the query below
  // finds the pupil by that name. The code field is not in complet() and keeps its value.
  d->champ("nom")->setText("Amani");
  d->boutonEnregistrer()->click();
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Apprenant modifié avec succès!"; }));
  Row r = sql("SELECT * FROM apprenants WHERE nom = 'Amani'").value(0);
  EXPECT_EQ(r.value("code").toString(), "260101000001");
  EXPECT_EQ(r.value("adresse").toString(), "Av. 30 juin");
  EXPECT_EQ(r.value("photo").toString(), "p.jpg");
  EXPECT_DOUBLE_EQ(r.value("paye").toDouble(), 30);
  d->reject();
  // Another live pupil holding the code refuses the edit.
  DatabaseService::instance().execute("UPDATE apprenants SET code = '260101000001' WHERE nom = 'Bahati'");
  attendre(e->rafraichirDonnees());
  Row bahati = ligneDe(e, "Bahati");
  attendre(e->addOrUpdateApprenant(bahati, true));
  EXPECT_EQ(BarreMessage::dernier(), "Le code existe déjà.");
}

TEST_F(EcranRegistreReseau, LesFeuillesDeChoixLisentLaBaseDuPosteEtLOptionSuitLaSection) {
  Navigateur nav;
  auto* e = ouvrir(nav);
  DialogueApprenantReseau* d = e->showApprenantDialog();
  const struct {
    const char* colonne;
    const char* message;
  } vides[] = {{"annee_entree", "Aucune année d'entrée disponible."},
               {"section", "Aucune section disponible."},
               {"optiona", "Aucune option disponible."},
               {"classe", "Aucune classe disponible."}};
  // The reference tables are still empty here: each choice gives its own message and no sheet, so
  // the caller gets null and must check for it.
  for (const auto& c : vides) {
    EXPECT_EQ(d->choisirReference(c.colonne), nullptr);
    EXPECT_EQ(BarreMessage::dernier(), c.message);
  }
  ligne("sections", {{"code", "SA"}, {"nom", "Scientifique"}});
  ligne("sections", {{"code", "SB"}, {"nom", "Littéraire"}});
  ligne("optionsEcole", {{"code", "O1"}, {"nom", "Bio-chimie"}, {"section", "SA"}});
  ligne("optionsEcole", {{"code", "O2"}, {"nom", "Latin-philo"}, {"section", "SB"}});
  ligne("optionsEcole", {{"code", "O3"}, {"nom", "Ancienne"}, {"section", "SB"}, {"status", 1}});
  ligne("classes", {{"code", "C1"}, {"nom", "1ère"}, {"optiona", "O1"}});
  ligne("classes", {{"code", "C2"}, {"nom", "2e"}, {"optiona", "O2"}, {"id_suc", "S2"}});
  // An empty section means no filter by section. O1 and O2 are returned and O3 is not, because its
  // status is 1.
  EXPECT_EQ(DialogueApprenantReseau::lignesReference("optiona", "").size(), 2);
  // O1 belongs to section SA. It is set so that choosing SB below has something to clear: an
  // option must not outlive a change to another section.
  d->champ("optiona")->setText("O1");
  QDialog* s = d->choisirReference("section");
  ASSERT_NE(s, nullptr);
  auto* liste = s->findChild<QListWidget*>("listeReference_section");
  EXPECT_EQ(liste->item(1)->text(), "SB - Littéraire");
  EXPECT_EQ(s->findChild<QLabel*>("feuilleReference_section_titre")->text(), "Choisissez une section");
  capturer(s, "feuille_section");
  // The signal is emitted directly in place of a mouse click. The field receives the code "SB" and
  // not the displayed text "SB - Littéraire".
  liste->itemClicked(liste->item(1));
  EXPECT_EQ(d->champ("section")->text(), "SB");
  EXPECT_TRUE(d->champ("optiona")->text().isEmpty());
  QDialog* o = d->choisirReference("optiona");
  ASSERT_NE(o, nullptr);
  auto* options = o->findChild<QListWidget*>("listeReference_optiona");
  // Two options belong to SB, but O3 is deleted, so only O2 is offered.
  ASSERT_EQ(options->count(), 1);
  EXPECT_EQ(options->item(0)->text(), "O2 - Latin-philo");
  options->itemClicked(options->item(0));
  EXPECT_EQ(d->champ("optiona")->text(), "O2");
  EXPECT_EQ(d->champ("section")->text(), "SB");
  QDialog* c = d->choisirReference("classe");
  ASSERT_NE(c, nullptr);
  // C1 is offered although it belongs to option O1 and O2 is chosen: the class list does not
  // follow the option. C2 is missing because it belongs to branch S2.
  EXPECT_EQ(c->findChild<QListWidget*>("listeReference_classe")->count(), 1);
  c->reject();
  QDialog* g = d->choisirGenre();
  capturer(g, "feuille_genre");
  g->findChild<QPushButton*>("genreReseau_F")->click();
  EXPECT_EQ(d->champ("sexe")->text(), "F");
  capturer(d, "formulaire");
  d->reject();
}

TEST_F(EcranRegistreReseau, LaFicheDeDetailMontreLesLignesLeTotalEtSesCouleursAuCentime) {
  ligne("fraisAutres", {{"code", "UNI"}, {"nom", "Uniforme"}, {"montant", 1500.0}});
  // The three payments add up to 33.3 + 33.3 + 33.4 = 100.00, which settles the school fee. None
  // of them is exact in binary, so the balance must be judged to the cent and not by strict
  // equality with zero.
  for (double m : {33.3, 33.3, 33.4}) paiement("260101000001", "FRSC", m);
  paiement("260101000001", "UNI", 1600);
  Navigateur nav;
  auto* e = ouvrir(nav);
  auto* sheet = qobject_cast<DetailFraisReseauSheet*>(e->_showDetailBottomSheet(ligneDe(e, "Amani")));
  ASSERT_NE(sheet, nullptr);
  auto* t = sheet->findChild<QTableWidget*>("tableDetailFraisReseau");
  ASSERT_EQ(t->rowCount(), 4);
  // The first row is the heading, drawn as an ordinary table row. The uniform is overpaid by 100,
  // and the total nets it: 1600 due minus 1700 paid gives -100.
  const QStringList attendu[] = {{"Libellé", "À payer", "Payé", "Solde"},
                                 {"Frais scolaire", "100.00", "100.00", "0.00"},
                                 {"Uniforme", "1500.00", "1600.00", "-100.00"},
                                 {"TOTAL", "1600.00", "1700.00", "-100.00"}};
  for (int l = 0; l < 4; ++l)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t->item(l, c)->text(), attendu[l][c]) << l << "," << c;
  const QColor vert = theme::couleurs().succes, rouge = theme::couleurs().erreur;
  EXPECT_EQ(t->item(1, 3)->foreground().color(), vert);
  EXPECT_EQ(t->item(2, 3)->foreground().color(), vert);
  // 0.004 rounds to 0.00 and counts as settled, while 0.01 is the smallest balance still shown as
  // owed. An overpaid, negative balance is also in the settled colour, as checked above.
  EXPECT_EQ(DetailFraisReseauSheet::couleurSolde(0.004), vert);
  EXPECT_EQ(DetailFraisReseauSheet::couleurSolde(0.01), rouge);
  EXPECT_EQ(sheet->findChild<QLabel*>("titreDetailFraisReseau")->text(), "Détails des frais - Amani PAmani");
  capturer(nav.window(), "detail");
  sheet->reject();
  // Nothing known of the pupil and no catalogue fee.
  DatabaseService::instance().execute("UPDATE fraisAutres SET status = 1");
  auto* vide = qobject_cast<DetailFraisReseauSheet*>(e->_showDetailBottomSheet({{"code", "inconnu"}}));
  EXPECT_TRUE(vide->vide());
  EXPECT_TRUE(vide->findChild<QLabel*>("videDetailFraisReseau")->isVisible());
  EXPECT_FALSE(vide->findChild<QTableWidget*>("tableDetailFraisReseau")->isVisible());
  capturer(nav.window(), "detail_vide");
}

TEST_F(EcranRegistreReseau, LeDetailDesFraisSImprimeEtSeSauvegardeSousUnNomPropre) {
  reglerPreferences({"entreprise=Complexe scolaire Lumière", "nomsuccursale=Kintambo", "nom=Directrice"});
  chemins::setDossierDocuments(dossier() + "/Documents");
  // Takes the place of the PDF reader and only remembers the path it was given, to be compared
  // with the file the screen says it wrote.
  Pages::enregistrer("LirePDF", [](const QVariantMap& a) {
    auto* w = new QWidget;
    w->setProperty("chemin", a.value("chemin"));
    return w;
  });
  Navigateur nav;
  auto* e = ouvrir(nav);
  const Row eleve{{"nom", "Ka/bo"}, {"postnom", ""}, {"prenom", "..Jean"}, {"code", "C9"}, {"classe", "6A"}};
  const Rows lignes{{{"libelle", "Frais scolaire"}, {"totalAPayer", 100.0}, {"totalPaye", 130.0}},
                    {{"libelle", "Uniforme"}, {"totalAPayer", 1500.0}, {"totalPaye", 0.0}}};
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
  const auto agir = [&](const QString& bouton) {
    // Started without waiting for its end: the task itself waits for a choice in the dialog, so
    // awaiting it here would block before the button could be clicked.
    lancerTache(e->_printFraisDetails(e, lignes, eleve), "essai");
    QDialog* d = nullptr;
    EXPECT_TRUE(attendreQue([&] {
      // This helper runs several times on the same screen, and a dialog from an earlier run may
      // still exist as a hidden child, so only a visible one is taken.
      for (QDialog* c : e->findChildren<QDialog*>("actionsFraisReseau"))
        if (c->isVisible()) d = c;
      return d != nullptr;
    }));
    if (!d) return;
    EXPECT_EQ(d->windowTitle(), "Rapport des frais pour Ka/bo  ..Jean généré");
    capturer(d, "actions_frais");
    d->findChild<QPushButton*>("actionFrais_" + bouton)->click();
    epuiserEvenements();
  };
  agir("Afficher");
  const QString chemin = e->dernierPdf();
  // The names keep their blanks; a separator or ".." cannot take the file elsewhere.
  EXPECT_EQ(QFileInfo(chemin).fileName(),
            "Ka_bo  .Jean" + QString::number(horloge::maintenant().toMSecsSinceEpoch()) + ".pdf")
      << chemin.toStdString();
  EXPECT_EQ(nav.courant()->property("chemin").toString(), chemin);
  const PdfLu pdf(chemin);
  ASSERT_TRUE(pdf.ouvert());
  // The text is read with its blanks removed, which is why the expected strings have none; the
  // spacing of a PDF's text depends on its layout.
  const QString texte = pdf.texte(0, BlancsPdf::Otes);
  for (const char* attendu :
       {"ComplexescolaireLumière", "Succursale:Kintambo", "Agent:Directrice", "Date:2026-12-1709:05:07",
        "Détaildesfrais", "Code:C9", "Classe:6A", "Fraisscolaire100,00130,00-30,00",
        "Uniforme1500,000,001500,00", "TOTAL1600,00130,001470,00", "Dated'impression:17/12/202609:05"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu;
  nav.back();

  Autorisations::setPlateforme(
      {[](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       [](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       {}});
  agir("Sauvegarder");
  EXPECT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Permission de stockage refusée"; }));
  EXPECT_TRUE(e->derniereCopie().isEmpty());
  {
    // The detail sheet the report came from closes while the permission is asked: the refusal is said
    // on the register.
    QPointer<QDialog> feuille = new QDialog(e);
    feuille->show();
    const auto fermerPuisRefuser = [feuille](Permission) -> QCoro::Task<StatutAutorisation> {
      co_await QCoro::sleepFor(std::chrono::milliseconds(0));  // out of the click that asked
      delete feuille.data();
      co_return StatutAutorisation::Refusee;
    };
    Autorisations::setPlateforme({fermerPuisRefuser, fermerPuisRefuser, {}});
    // The refusal before this left the very text that is awaited below. Showing another message
    // first makes sure the wait ends on the new refusal and not on the old one.
    BarreMessage::montrer(e, "avant");
    lancerTache(e->_printFraisDetails(feuille.data(), lignes, eleve), "essai");
    QDialog* d = nullptr;
    ASSERT_TRUE(attendreQue([&] {
      for (QDialog* c : feuille->findChildren<QDialog*>("actionsFraisReseau"))
        if (c->isVisible()) d = c;
      return d != nullptr;
    }));
    d->findChild<QPushButton*>("actionFrais_Sauvegarder")->click();
    EXPECT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Permission de stockage refusée"; }));
    EXPECT_TRUE(feuille.isNull());
    // The sheet that was the message's first place is gone, so the bar must now belong to the
    // register itself.
    EXPECT_NE(BarreMessage::courante(e), nullptr);
  }
  Autorisations::setPlateforme({});
  agir("Sauvegarder");
  ASSERT_TRUE(attendreQue([&] { return !e->derniereCopie().isEmpty(); }));
  // The saved copy is named with the date and time as yyMMdd_HHmmss, here 17 December 2026 at
  // 09:05:07, and not with the milliseconds used for the displayed file.
  EXPECT_EQ(e->derniereCopie(), dossier() + "/Documents/Quovane/Ka_bo  .Jean_261217_090507.pdf");
  EXPECT_TRUE(QFile::exists(e->derniereCopie()));
  Pages::retirer("LirePDF");
}
