/*
 * Tests the passage of a class to another school year: applying one of four decisions to the
 * ticked pupils, undoing it, and refusing incomplete choices. The fixture seeds 30 enrolled
 * pupils; chargerC1 loads and ticks them, confirmer presses a button and answers its dialog, and
 * the row readers then fetch enrolments and files from the device's or the server's database. The
 * online tests lose or refuse answers and repeat the operation, expecting it whole or not at all.
 * One test starts this same program as a child process and kills it during its call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdio>

#include "core/database_service.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/passage_classe_ecole.h"
#include "structure_support.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/barre_message.h"

namespace passageClasseTest {

namespace {
// Pads the number to two digits, so 7 gives "E07" and the text order of the codes is also their
// number order.
QString matricule(int i) { return QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')); }
}  // namespace

// A class C1 of 30 pupils (E01..E30) enrolled in the current year 2026-2027, the next year 2027-2028
// recorded, in the device's database and the stand-in's alike.
class PassageClasse : public TestStructureEcole {
 protected:
  void SetUp() override {
    TestStructureEcole::SetUp();
    semerEcole();
  }
  void semerEcole() {
    for (const char* a : {"2025-2026", "2026-2027", "2027-2028"})
      semer("anneescolaire", {{"nom", a}, {"code", a}});
    semer("sections", {{"code", "SEC"}, {"nom", "Secondaire"}});
    semer("optionsEcole", {{"code", "OPT"}, {"nom", "Scientifique"}, {"section", "SEC"}});
    // C1 and C2 belong to different options, so a promotion from one to the other has to change
    // both the class and the option, and the checks can tell whether each was moved.
    semer("optionsEcole", {{"code", "OP2"}, {"nom", "Littéraire"}, {"section", "SEC"}});
    semer("classes", {{"code", "C1"}, {"nom", "1ère Scientifique"}, {"optiona", "OPT"}});
    semer("classes", {{"code", "C2"}, {"nom", "2ème Littéraire"}, {"optiona", "OP2"}});
    semer("fraisAutres", {{"code", "REI"}, {"nom", "Réinscription"}, {"montant", 25000.0}, {"devise", "FC"}});
    for (int i = 1; i <= 30; ++i) {
      const QString m = matricule(i);
      semer("apprenants", {{"code", m},
                           {"nom", QStringLiteral("Nom%1").arg(i, 2, 10, QLatin1Char('0'))},
                           {"prenom", "Ada"},
                           {"sexe", i % 2 ? "F" : "M"},
                           {"classe", "C1"},
                           {"section", "SEC"},
                           {"optiona", "OPT"}});
      // Each enrolment starts with the source "saisie", which lets the tests tell a kept row from
      // one created by the passage, whose source is "passage".
      semer("inscriptions_ecole",
            {{"iu", "INS" + m},
             {"matricule", m},
             {"nom_complet", QStringLiteral("Nom%1 Ada").arg(i, 2, 10, QLatin1Char('0'))},
             {"sexe", i % 2 ? "F" : "M"},
             {"annee_scolaire", "2026-2027"},
             {"classe", "C1"},
             {"section", "SEC"},
             {"optiona", "OPT"},
             {"statut", "inscrit"},
             {"source", "saisie"}});
    }
  }

  // The screen loads its year and class lists after being pushed; pret() marks the point from
  // which choices can be made.
  PassageClasseScreen* ouvrirPassage() {
    auto* e = new PassageClasseScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return e->pret(); }));
    return e;
  }
  // Loads C1 of the departure year and ticks the given pupils only.
  void chargerC1(PassageClasseScreen* e, const QList<int>& rangs) {
    e->choisirDepart("SEC", "OPT", "C1");
    attendre(e->_charger());
    ASSERT_EQ(e->eleves().size(), 30);
    // Every tick is cleared first, so the selection does not depend on what loading leaves ticked.
    // With an empty list of ranks the class is loaded and nobody is ticked.
    e->toutCocher(false);
    for (int i : rangs) e->cocher(matricule(i), true);
  }
  // Gives null when the dialog does not appear in time, so callers assert on the result before
  // using it.
  static QDialog* attendreDialogue(const QString& nom) {
    QDialog* d = nullptr;
    attendreQue([&] { return (d = dialogue(nom)) != nullptr; });
    return d;
  }
  // Presses a button and answers the confirmation; waits until the work is over.
  static void confirmer(PassageClasseScreen* e, const char* bouton, const QString& dialogueNom,
                        QString* texte = nullptr) {
    e->findChild<QPushButton*>(bouton)->click();
    QDialog* d = attendreDialogue(dialogueNom);
    ASSERT_NE(d, nullptr);
    // The second label holds the message. It has to be read before the answer, since the dialog
    // may not outlive the click.
    if (texte) *texte = d->findChildren<QLabel*>().at(1)->text();
    d->findChild<QPushButton*>("oui")->click();
    // Lets the answer reach the screen and start the work. Without it occupe() could still be
    // false from before the start, and the wait below would end at once.
    epuiserEvenements();
    ASSERT_TRUE(attendreQue([e] { return !e->occupe(); }, 60000));
  }
  // Two columns with close names are in play: status is the row's deletion mark, '0' for a live
  // row, while statut holds the decision. An enrolment that was removed or never made therefore
  // gives an empty Row.
  static Row inscriptionLocale(const QString& m, const QString& annee) {
    return lignesLocales(
               "SELECT * FROM inscriptions_ecole WHERE matricule=? AND annee_scolaire=? AND status='0'",
               {m, annee})
        .value(0);
  }
  static Row ficheLocale(const QString& m) {
    return lignesLocales("SELECT * FROM apprenants WHERE code=?", {m}).value(0);
  }
  // Same lookup as inscriptionLocale on the server's side, where the table is named
  // ecole_inscriptions.
  Row inscriptionServeur(const QString& m, const QString& annee) {
    return lignesServeur(
               "SELECT * FROM ecole_inscriptions WHERE matricule=? AND annee_scolaire=? AND status='0'",
               {m, annee})
        .value(0);
  }
};

// Four runs on the one class, one decision each on its own subset: the departure status, the arrival
// enrolment, the file moved only for the promoted, the re-enrolment line merged in place and the settings.
TEST_F(PassageClasse, QuatreDecisionsSurUneClasseDeTrente) {
  // E01 already has an arrival enrolment whose scale holds an older re-enrolment line.
  const QString ancien = InscriptionEcoleService::encoderBareme(
      {{{"code", "FRSC"}, {"libelle", "Frais scolaire"}, {"montant", 300.0}, {"devise", "USD"}},
       {{"code", "REI"}, {"libelle", "Ancienne"}, {"montant", 10.0}, {"devise", "USD"}},
       {{"code", "LAB"}, {"libelle", "Labo"}, {"montant", 5.0}, {"devise", "USD"}}});
  // This row is in C1 with the source "saisie". The promotion must reuse it and move it to C2,
  // which is why the source check further down leaves E01 out.
  semerLocal("inscriptions_ecole", {{"iu", "INSARR"},
                                    {"matricule", "E01"},
                                    {"annee_scolaire", "2027-2028"},
                                    {"classe", "C1"},
                                    {"statut", "inscrit"},
                                    {"source", "saisie"},
                                    {"frais_detail", ancien}});
  auto* e = ouvrirPassage();
  EXPECT_EQ(e->annees(), QStringList({"2025-2026", "2026-2027", "2027-2028"}));
  EXPECT_EQ(e->anneeDepart(), "2026-2027");
  EXPECT_EQ(e->anneeArrivee(), "2027-2028");

  struct Cas {
    QString decision;
    int premier, dernier;
    QString statutDepart, classeArrivee;  // empty: no arrival enrolment
    bool ficheDeplacee;
  };
  // The ranges cut 1 to 30 into 10, 10, 5 and 5 pupils without overlap, so each pupil receives one
  // decision and no run disturbs the result of another.
  const QList<Cas> cas{{"promu", 1, 10, "promu", "C2", true},
                       {"redoublant", 11, 20, "redoublant", "C1", false},
                       {"parti", 21, 25, "parti", "", false},
                       {"diplome", 26, 30, "diplome", "", false}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.decision.toStdString());
    QList<int> rangs;
    for (int i = c.premier; i <= c.dernier; ++i) rangs << i;
    // Loaded again for each decision, because applying one empties the list.
    chargerC1(e, rangs);
    e->choisirDecision(c.decision);
    // An arrival class is chosen just for the promotion. The pupils who repeat are expected in the
    // class and option they came from, C1 and OPT.
    if (c.decision == "promu") e->choisirArrivee("SEC", "OP2", "C2");
    auto* facturer = e->findChild<QCheckBox*>("facturerReinscription");
    // Ticked for all four decisions, so that the runs for "parti" and "diplome" show the fee being
    // ignored when there is no arrival enrolment to carry it.
    facturer->setChecked(true);
    // Typed with a decimal comma and a blank label.
    e->findChild<QLineEdit*>("codeReinscription")->setText(" REI ");
    e->findChild<QLineEdit*>("libelleReinscription")->setText(" ");
    // The decimals change from run to run: 25000,1 then 25000,11, 25000,21 and 25000,26. A setting
    // or a scale left over from an earlier run would thus fail the checks.
    e->findChild<QLineEdit*>("montantReinscription")->setText("25000," + QString::number(c.premier));
    e->findChild<QLineEdit*>("deviseReinscription")->setText("USD");
    QString texte;
    confirmer(e, "appliquerPassage", "confirmerPassage", &texte);
    EXPECT_TRUE(texte.startsWith(QString::number(rangs.size()) + " apprenants seront marqués "))
        << texte.toStdString();
    // Compares two booleans: the fee sentence must be present when the decision creates an arrival
    // enrolment and absent when it does not. The blank label typed above appears as
    // "Réinscription".
    EXPECT_EQ(texte.contains("Frais de réinscription : Réinscription " +
                             montants::formatMontant(QString("25000.%1").arg(c.premier).toDouble(), "USD") +
                             " — porté au barème de 2027-2028 pour ces " + QString::number(rangs.size()) +
                             " apprenants."),
              !c.classeArrivee.isEmpty())
        << texte.toStdString();
    EXPECT_EQ(BarreMessage::dernier(), QString::number(rangs.size()) + " apprenants traité(s).");
    EXPECT_TRUE(e->eleves().isEmpty());
    // Saved after each application, whatever the decision.
    auto& p = PreferencesStore::instance();
    EXPECT_EQ(p.getBool("ecole_reins_actif"), std::optional<bool>(true));
    // The code was typed as " REI ", so this also shows that the spaces around it are dropped
    // before saving, whereas the amount is kept as typed, with its comma.
    EXPECT_EQ(p.texte("ecole_reins_code"), "REI");
    EXPECT_EQ(p.texte("ecole_reins_montant"), "25000," + QString::number(c.premier));
    for (int i = c.premier; i <= c.dernier; ++i) {
      const QString m = matricule(i);
      SCOPED_TRACE(m.toStdString());
      const Row depart = inscriptionLocale(m, "2026-2027");
      EXPECT_EQ(depart.value("statut").toString(), c.statutDepart);
      EXPECT_EQ(depart.value("source").toString(), "saisie");  // a stored source stays
      EXPECT_EQ(depart.value("classe").toString(), "C1");
      const Row arrivee = inscriptionLocale(m, "2027-2028");
      // A pupil who left or graduated must have no row at all for the arrival year.
      EXPECT_EQ(arrivee.isEmpty(), c.classeArrivee.isEmpty());
      if (!arrivee.isEmpty()) {
        EXPECT_EQ(arrivee.value("classe").toString(), c.classeArrivee);
        EXPECT_EQ(arrivee.value("section").toString(), "SEC");
        EXPECT_EQ(arrivee.value("optiona").toString(), c.decision == "promu" ? "OP2" : "OPT");
        EXPECT_EQ(arrivee.value("statut").toString(), "inscrit");
        EXPECT_EQ(arrivee.value("type_inscription").toString(), "reinscription");
        if (m != "E01") {
          EXPECT_EQ(arrivee.value("source").toString(), "passage");
        }
        const Rows bareme = InscriptionEcoleService::decoderBareme(arrivee.value("frais_detail").toString());
        const double attendu = QString("25000.%1").arg(c.premier).toDouble();
        // Compared in whole centimes, 25000.11 being 2500011, so that floating-point rounding
        // cannot fail the check. The fallback of -1 makes a missing line differ from any expected
        // amount.
        EXPECT_EQ(montants::centimes(InscriptionEcoleService::netDansBareme(bareme, "REI").value_or(-1)),
                  montants::centimes(attendu));
      }
      const Row fiche = ficheLocale(m);
      // Having an arrival enrolment is not enough to move the file: the repeating pupils have one
      // too, and their file stays as it was.
      EXPECT_EQ(fiche.value("classe").toString(), c.ficheDeplacee ? "C2" : "C1");
      EXPECT_EQ(fiche.value("optiona").toString(), c.ficheDeplacee ? "OP2" : "OPT");
      if (c.ficheDeplacee) {
        EXPECT_EQ(fiche.value("etat").toString(), "no");
      }
    }
  }
  // The older re-enrolment line replaced where it stood, the other lines untouched.
  const Rows bareme = InscriptionEcoleService::decoderBareme(
      inscriptionLocale("E01", "2027-2028").value("frais_detail").toString());
  ASSERT_EQ(bareme.size(), 3);
  EXPECT_EQ(bareme.at(0).value("code").toString(), "FRSC");
  EXPECT_EQ(bareme.at(1).value("code").toString(), "REI");
  EXPECT_EQ(bareme.at(1).value("libelle").toString(), "Réinscription");
  // E01 was handled in the first run, where premier is 1, hence 25000.1 in place of the older 10.
  EXPECT_EQ(bareme.at(1).value("montant").toDouble(), 25000.1);
  EXPECT_EQ(bareme.at(2).value("code").toString(), "LAB");
  // A reload shows each pupil with its decision.
  e->choisirDepart("SEC", "OPT", "C1");
  attendre(e->_charger());
  // The promoted pupils still appear under C1 although their files are now in C2, because the list
  // follows the enrolments of the departure year.
  EXPECT_EQ(e->eleves().at(0).value("statut").toString(), "promu");
  EXPECT_EQ(e->eleves().at(29).value("statut").toString(), "diplome");
}

// The undo: the arrival enrolment removed (payments on it or not), the departure one back to
// "inscrit" and the file back in the loaded class; with one year for both, nothing is removed.
TEST_F(PassageClasse, AnnulationRestaureInscriptionsEtFiches) {
  auto* e = ouvrirPassage();
  // Three pupils are promoted and two of them undone below, so E03 shows that an unticked pupil is
  // left alone.
  chargerC1(e, {1, 2, 3});
  e->choisirArrivee("SEC", "OP2", "C2");
  confirmer(e, "appliquerPassage", "confirmerPassage");
  ASSERT_EQ(ficheLocale("E02").value("classe").toString(), "C2");
  // Gives E01's arrival enrolment a payment, while E02's has none; both must be removed alike.
  semis(DatabaseService::instance())
      .execute(
          "UPDATE inscriptions_ecole SET montant_paye=50 WHERE matricule='E01' AND "
          "annee_scolaire='2027-2028'");
  const QString avant = PreferencesStore::instance().texte("ecole_reins_code");
  // Typed after the stored code was read, so the comparison further down would fail if the
  // cancellation saved the form.
  e->findChild<QLineEdit*>("codeReinscription")->setText("AUTRE");

  chargerC1(e, {1, 2});
  QString texte;
  confirmer(e, "annulerPassage", "confirmerAnnulation", &texte);
  EXPECT_EQ(
      texte,
      "Pour 2 apprenants :\n\n• l'inscription de 2027-2028 sera retirée ;\n• leur inscription de 2026-2027 "
      "repasse à « inscrit » ;\n• leur fiche revient à la classe de 2026-2027.\n\nÀ n'utiliser qu'en cas "
      "d'erreur de passage.");
  EXPECT_EQ(BarreMessage::dernier(), "2 passage(s) annulé(s).");
  for (const char* m : {"E01", "E02"}) {
    EXPECT_TRUE(inscriptionLocale(m, "2027-2028").isEmpty()) << m;
    EXPECT_EQ(inscriptionLocale(m, "2026-2027").value("statut").toString(), "inscrit");
    EXPECT_EQ(ficheLocale(m).value("classe").toString(), "C1");
    EXPECT_EQ(ficheLocale(m).value("optiona").toString(), "OPT");
  }
  EXPECT_EQ(inscriptionLocale("E03", "2027-2028").value("classe").toString(), "C2");
  EXPECT_EQ(PreferencesStore::instance().texte("ecole_reins_code"), avant);  // a cancellation saves nothing

  // Arrival year = departure year: nothing deleted, the enrolment back to "inscrit" in the loaded class.
  e->choisirAnneeArrivee("2026-2027");
  chargerC1(e, {5});
  confirmer(e, "annulerPassage", "confirmerAnnulation");
  EXPECT_EQ(inscriptionLocale("E05", "2026-2027").value("statut").toString(), "inscrit");
  // The two removed rows are those of E01 and E02, kept in the table with status '1'. Had the last
  // cancellation removed E05's enrolment, which serves as both departure and arrival, the count
  // would be 3.
  EXPECT_EQ(
      lignesLocales("SELECT COUNT(*) n FROM inscriptions_ecole WHERE status='1'").value(0).value("n").toInt(),
      2);
}

// The gates and refusals, before anything is written.
TEST_F(PassageClasse, PortesEtRefus) {
  auto* e = ouvrirPassage();
  const auto dernier = [] { return BarreMessage::dernier(); };
  attendre(e->_charger());
  EXPECT_EQ(dernier(), "Choisissez l'année scolaire et la classe de départ.");
  e->suivant();
  EXPECT_EQ(dernier(), "Chargez d'abord les apprenants.");
  // Jumping straight to the last step is refused as well, and the screen stays on step 0.
  e->ouvrirEtape(2);
  EXPECT_EQ(dernier(), "Complétez d'abord l'étape précédente.");
  EXPECT_EQ(e->etape(), 0);
  // Loads the thirty pupils without ticking one: leaving the first step takes a loaded list, and
  // the ticks are checked when the decision is applied.
  chargerC1(e, {});
  EXPECT_EQ(e->findChild<QLabel*>("elevesCharges")->text(), "30 apprenants chargé(s). Cliquez « Suivant ».");
  e->suivant();
  ASSERT_EQ(e->etape(), 1);
  e->suivant();
  EXPECT_EQ(dernier(), "Complétez la décision (année / classe d'arrivée).");
  // Same class as the departure, yet accepted, since the arrival year is 2027-2028 and the
  // departure year 2026-2027.
  e->choisirArrivee("SEC", "OPT", "C1");
  EXPECT_TRUE(e->_decisionOk());
  // Tapping the selected chip again empties the arrival picker and class.
  const int generation = e->generationSelecteur();
  e->findChild<QPushButton*>("decision_promu")->click();
  EXPECT_EQ(e->generationSelecteur(), generation + 1);
  EXPECT_TRUE(e->classeArrivee().isEmpty());
  EXPECT_FALSE(e->_decisionOk());
  e->choisirArrivee("SEC", "OPT", "C1");
  e->suivant();
  ASSERT_EQ(e->etape(), 2);
  EXPECT_EQ(e->findChild<QLabel*>("enteteEleves")->text(), "Apprenants (0/30)");

  const auto appliquer = [e] {
    e->findChild<QPushButton*>("appliquerPassage")->click();
    epuiserEvenements();
  };
  appliquer();
  EXPECT_EQ(dernier(), "Aucun apprenant sélectionné.");
  e->findChild<QPushButton*>("annulerPassage")->click();
  epuiserEvenements();
  EXPECT_EQ(dernier(), "Aucun apprenant sélectionné.");
  e->findChild<QPushButton*>("toutCocher")->click();
  EXPECT_EQ(e->findChild<QLabel*>("enteteEleves")->text(), "Apprenants (30/30)");
  // Both year and class now equal the departure, so the promotion would lead nowhere and is
  // refused.
  e->choisirAnneeArrivee("2026-2027");
  appliquer();
  EXPECT_EQ(dernier(), "La classe d'arrivée est identique à celle de départ.");
  // Repeating needs no arrival class but still needs an arrival year, so emptying the year is
  // enough for a refusal.
  e->choisirDecision("redoublant");
  e->choisirAnneeArrivee("");
  appliquer();
  EXPECT_EQ(dernier(), "Choisissez l'année scolaire d'arrivée.");
  // The class picked earlier does not survive the changes of decision: coming back to "promu" with
  // a valid year leads to the message about the missing class.
  e->choisirDecision("promu");
  e->choisirAnneeArrivee("2027-2028");
  appliquer();
  EXPECT_EQ(dernier(), "Choisissez la classe d'arrivée.");
  // Each refusal above must come before the confirmation is opened.
  EXPECT_EQ(dialogue("confirmerPassage"), nullptr);
  // "Annuler" in the confirmation writes nothing.
  e->choisirArrivee("SEC", "OP2", "C2");
  e->findChild<QPushButton*>("appliquerPassage")->click();
  QDialog* d = attendreDialogue("confirmerPassage");
  ASSERT_NE(d, nullptr);
  d->findChild<QPushButton*>("non")->click();
  laisserPasserTempsReel(20);  // a passage, were one applied, would be written meanwhile
  EXPECT_EQ(inscriptionLocale("E01", "2026-2027").value("statut").toString(), "inscrit");
  // The list is emptied by an application, so thirty pupils still present is a second sign that
  // nothing was applied.
  EXPECT_EQ(e->eleves().size(), 30);

  // The re-enrolment line and the summary.
  auto* facturer = e->findChild<QCheckBox*>("facturerReinscription");
  auto* code = e->findChild<QLineEdit*>("codeReinscription");
  auto* montant = e->findChild<QLineEdit*>("montantReinscription");
  facturer->setChecked(true);
  // The catalogue chip fills the fields.
  e->findChild<QPushButton*>("fraisCatalogue_REI")->click();
  EXPECT_EQ(code->text(), "REI");
  // The catalogue stores 25000.0; the field receives it without decimals.
  EXPECT_EQ(montant->text(), "25000");
  EXPECT_EQ(e->findChild<QLineEdit*>("deviseReinscription")->text(), "FC");
  struct CasMontant {
    const char* texte;
    std::optional<double> montant;
  };
  // A comma is the decimal sign and spaces are ignored, so "1 500,50" gives 1500.5. Text mixing
  // both signs, a lone comma, zero, a negative amount and 0,001, which is less than a centime,
  // give no line.
  for (const CasMontant& c : std::vector<CasMontant>{{"", std::nullopt},
                                                     {"0", std::nullopt},
                                                     {",", std::nullopt},
                                                     {"1,000.50", std::nullopt},
                                                     {"-45,5", std::nullopt},
                                                     {"0,001", std::nullopt},
                                                     {"1 500,50", 1500.5},
                                                     {"1500,5", 1500.5},
                                                     {" 25000 ", 25000.0}}) {
    montant->setText(QString::fromUtf8(c.texte));
    const Rows l = e->_lignesReinscription();
    ASSERT_EQ(l.size(), c.montant ? 1 : 0) << c.texte;
    if (c.montant) {
      EXPECT_EQ(l.first().value("montant").toDouble(), *c.montant);
    }
    // The summary follows the same rule as the scale: it mentions the fee exactly when a line
    // would be written.
    EXPECT_EQ(e->_resume(3).contains("Frais de réinscription"), c.montant.has_value()) << c.texte;
  }
  // Typed wrong, the fee stops the passage before its confirmation.
  montant->setText("-45,5");
  e->findChild<QPushButton*>("appliquerPassage")->click();
  epuiserEvenements();
  EXPECT_EQ(dernier(), "Montant : un montant ne peut pas être négatif.");
  EXPECT_EQ(dialogue("confirmerPassage"), nullptr);
  EXPECT_EQ(inscriptionLocale("E01", "2026-2027").value("statut").toString(), "inscrit");
  montant->setText(" 25000 ");
  // _resume takes the number of pupils as its argument, which is why it says 3 while thirty are
  // ticked. The amount uses a narrow no-break space between thousands and a no-break space before
  // the currency, so ordinary spaces would not match.
  EXPECT_EQ(
      e->_resume(3),
      "3 apprenants seront marqués promu(e)s pour 2026-2027.\n\nNouvelle inscription en 2027-2028 (classe "
      "d'arrivée choisie).\n\nFrais de réinscription : Réinscription 25\u202F000,00\u00a0FC — porté au "
      "barème de "
      "2027-2028 pour ces 3 apprenants.");
  // The box is ticked and the amount valid, yet there is no line: a graduate gets no arrival
  // enrolment to bill.
  e->choisirDecision("diplome");
  EXPECT_TRUE(e->_lignesReinscription().isEmpty());
  EXPECT_EQ(e->_resume(2),
            "2 apprenants seront marqués diplômé(e)s pour 2026-2027.\n\nAucune nouvelle inscription "
            "ne sera créée.");
  e->choisirDecision("redoublant");
  EXPECT_TRUE(e->_resume(1).contains("Nouvelle inscription en 2027-2028 (même classe)."));
  // A blank code drops the line too, even with a valid amount, as the code is what identifies the
  // fee in a scale.
  code->setText(" ");
  EXPECT_TRUE(e->_lignesReinscription().isEmpty());
}

// Year lists: a current year no row names comes last and is the default departure, with no arrival;
// without rows or current year both lists are empty.
TEST_F(PassageClasse, ListesDesAnnees) {
  // No seeded row has this name. It is appended to the list and, being the last, leaves no later
  // year to offer as an arrival.
  PreferencesStore::instance().setString("annee", "2030-2031");
  auto* e = ouvrirPassage();
  EXPECT_EQ(e->annees(), QStringList({"2025-2026", "2026-2027", "2027-2028", "2030-2031"}));
  EXPECT_EQ(e->anneeDepart(), "2030-2031");
  EXPECT_TRUE(e->anneeArrivee().isEmpty());
  _nav->back();
  // Marks the year rows as deleted. The screen was closed first and a new one is opened after, so
  // that its lists are built from the changed data.
  DatabaseService::instance().execute("UPDATE anneescolaire SET status=1");
  PreferencesStore::instance().setString("annee", "");
  e = ouvrirPassage();
  EXPECT_TRUE(e->annees().isEmpty());
  EXPECT_TRUE(e->anneeDepart().isEmpty());
}

// Online: a failure at the tenth pupil (refused, HTTP 500, not JSON, no answer) leaves nine written
// and says so; applying again reaches the same final state as one clean run.
// Online the enrolments and the pupils' files go in one call: refused, or its answer lost (once, or
// for good whether the server did it or never got it), the server holds all of it or none of it, and
// the retry leaves it whole, never twice.
TEST_F(PassageClasse, EnLigneCoupeNiDeMoitieNiDeuxFois) {
  enLigne(true);
  const QList<CoupureReponse> cas = coupuresReponse(true);
  int lot = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Every case works on seven pupils of its own, 1 to 7, then 8 to 14 and so on, so that it
    // starts from untouched rows. The class of 30 has room for four such lots.
    const int premier = lot++ * 7 + 1;
    // Promoted, enrolled next year and moved, of the lot's pupils; the rows each one has.
    const auto etat = [&] {
      int promus = 0, arrivees = 0, fiches = 0, lignes = 0;
      for (int i = premier; i < premier + 7; ++i) {
        const QString m = matricule(i);
        promus += inscriptionServeur(m, "2026-2027").value("statut").toString() == "promu";
        arrivees += inscriptionServeur(m, "2027-2028").value("classe").toString() == "C2";
        fiches += lignesServeur("SELECT classe FROM ecole_apprenants WHERE code=?", {m})
                      .value(0)
                      .value("classe")
                      .toString() == "C2";
        // Counts every enrolment row of the pupil, whatever its status, so a row written twice
        // would show. A finished lot has 7 departure and 7 arrival rows, 14 in all; an untouched
        // one has 7.
        lignes += lignesServeur("SELECT COUNT(*) n FROM ecole_inscriptions WHERE matricule=?", {m})
                      .value(0)
                      .value("n")
                      .toInt();
      }
      return QStringLiteral("promus %1, arrivées %2, fiches %3, lignes %4")
          .arg(promus)
          .arg(arrivees)
          .arg(fiches)
          .arg(lignes);
    };
    const QString entier = "promus 7, arrivées 7, fiches 7, lignes 14";
    const QString rien = "promus 0, arrivées 0, fiches 0, lignes 7";
    if (c.refus)
      serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
        // Requests with another action go through, so the screen can still load its lists and the
        // pupils.
        if (r.valeur("action") != "operation") return std::nullopt;
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Refusé"}});
      });
    else
      perdreReponses({"upsert_inscription", "update_apprenant", "operation"}, c.perdues, c.faite);
    // The losses and the refusal are in place before the screen opens, but they aim at writing
    // actions, so the loading that follows is not their target.
    auto* e = ouvrirPassage();
    QList<int> rangs;
    for (int i = premier; i < premier + 7; ++i) rangs << i;
    chargerC1(e, rangs);
    e->choisirArrivee("SEC", "OP2", "C2");
    confirmer(e, "appliquerPassage", "confirmerPassage");
    // One lost answer is made good without the user noticing. A refusal or more than one loss
    // shows the error, and the button has to be pressed again.
    if (c.refus || c.perdues > 1) {
      EXPECT_EQ(BarreMessage::dernier(),
                "Erreur : " +
                    (c.refus ? QStringLiteral("Refusé") : QString::fromUtf8(operationUnique::kSansReponse)));
      // After lost answers the state depends on whether the server had done the work: whole if it
      // had, untouched if not. Anything in between fails here.
      EXPECT_EQ(etat(), c.faite ? entier : rien);
      EXPECT_EQ(e->eleves().size(), 30);  // the list and ticks stay loaded for the retry
      serveurEssai().effacerComportements();
      serveurEssai().setIntercepteur(nullptr);
      // Same button and same selection again, with the fault lifted. If the first call had been
      // carried out, this one must recognise it, which the 14 rows checked below confirm.
      confirmer(e, "appliquerPassage", "confirmerPassage");
    }
    serveurEssai().effacerComportements();
    serveurEssai().setIntercepteur(nullptr);
    EXPECT_EQ(BarreMessage::dernier(), "7 apprenants traité(s).");
    EXPECT_EQ(etat(), entier);
    // Closes the screen so that the next case does not inherit its choices or its list.
    _nav->back();
    epuiserEvenements();
  }
}

// Online a cancellation is one call too: the enrolment of the arrival year removed, the departure's back
// to "inscrit" and the file back in its class, all or none after a lost answer, and once.
TEST_F(PassageClasse, AnnulationEnLigneCoupeeNiDeMoitieNiDeuxFois) {
  enLigne(true);
  auto* e = ouvrirPassage();
  const auto etat = [&](int i) {
    const QString m = matricule(i);
    return QStringLiteral("arrivée %1, départ %2, fiche %3")
        .arg(inscriptionServeur(m, "2027-2028").isEmpty() ? "non" : "oui",
             inscriptionServeur(m, "2026-2027").value("statut").toString(),
             lignesServeur("SELECT classe FROM ecole_apprenants WHERE code=?", {m})
                 .value(0)
                 .value("classe")
                 .toString());
  };
  const QString promu = "arrivée oui, départ promu, fiche C2",
                annule = "arrivée non, départ inscrit, fiche C1";
  const QList<CoupureReponse> cas = coupuresReponse();
  int i = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case takes the next pupil, starting with E01, so it begins with an enrolment that no
    // earlier case has changed.
    ++i;
    chargerC1(e, {i});
    e->choisirArrivee("SEC", "OP2", "C2");
    confirmer(e, "appliquerPassage", "confirmerPassage");
    // The promotion runs with no fault installed and must be complete, otherwise the states
    // compared after the cancellation would prove nothing.
    ASSERT_EQ(etat(i), promu);
    chargerC1(e, {i});
    // Installed after the promotion and the reload, so the losses can hit just the cancellation.
    perdreReponses({"upsert_inscription", "operation"}, c.perdues, c.faite);
    confirmer(e, "annulerPassage", "confirmerAnnulation");
    if (c.perdues > 1) {
      EXPECT_EQ(BarreMessage::dernier(), "Erreur : " + QString::fromUtf8(operationUnique::kSansReponse));
      // As with the promotion, the error message alone does not say which state the server is in:
      // undone if it handled the call, still promoted if it did not.
      EXPECT_EQ(etat(i), c.faite ? annule : promu);
      serveurEssai().setIntercepteur(nullptr);
      // When the server had already undone the passage, pressing again must still end with "1
      // passage(s) annulé(s)." and the same state.
      confirmer(e, "annulerPassage", "confirmerAnnulation");
    }
    serveurEssai().setIntercepteur(nullptr);
    EXPECT_EQ(BarreMessage::dernier(), "1 passage(s) annulé(s).");
    EXPECT_EQ(etat(i), annule);
  }
}

// Set to "1" in the child's environment by the test that kills it; without it the child's test
// skips itself.
constexpr char kVariableEnfant[] = "MERUVA_PASSAGE_TUE_ENFANT";

// Built identically in the child and in the parent, so that the second call asks for exactly the
// same promotion as the one that was cut off.
Rows elevesTues() {
  Rows eleves;
  for (int i = 1; i <= 7; ++i)
    eleves << Row{{"matricule", matricule(i)},
                  {"nom_complet", "Nom"},
                  {"classe", "C1"},
                  {"section", "SEC"},
                  {"optiona", "OPT"}};
  return eleves;
}

// Called by the killed child and then by the parent. The service is a local of the coroutine and
// so lives in its frame until the call has finished.
QCoro::Task<int> promouvoirTues() {
  InscriptionEcoleService ins;
  co_return co_await ins.passageClasse("2027-2028", "2026-2027", "C2", elevesTues(), {}, "OP2", "SEC",
                                       "promu");
}

// The device: one promotion online. Skipped in an ordinary run.
TEST(PassageClasseEnfant, PassageEnLigne) {
  if (qEnvironmentVariable(kVariableEnfant) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par PassageClasse.TueEnCoursDAppel seulement";
  // This test has no fixture, so it opens the settings and the database itself.
  PreferencesStore::instance().ouvrir();
  attendre(DatabaseService::instance().init());
  // Tells the parent that the child is ready. The flush is needed because output to a pipe is
  // buffered and the line could otherwise stay in the child.
  std::printf("PRET\n");
  std::fflush(stdout);
  attendre(promouvoirTues());
}

// The device killed while its promotion is on the wire: what reached the server is done whole, and the
// same promotion applied again after the restart is not done twice.
TEST_F(PassageClasse, TueEnCoursDAppelRienDeMoitieEtLaRepriseLeTrouveFait) {
  enLigne(true);
  // Counts for the seven pupils as in the lost-answer test, but without their files.
  const auto etat = [&] {
    int promus = 0, arrivees = 0, lignes = 0;
    for (int i = 1; i <= 7; ++i) {
      const QString m = matricule(i);
      promus += inscriptionServeur(m, "2026-2027").value("statut").toString() == "promu";
      arrivees += inscriptionServeur(m, "2027-2028").value("classe").toString() == "C2";
      lignes += lignesServeur("SELECT COUNT(*) n FROM ecole_inscriptions WHERE matricule=?", {m})
                    .value(0)
                    .value("n")
                    .toInt();
    }
    return QStringLiteral("promus %1, arrivées %2, lignes %3").arg(promus).arg(arrivees).arg(lignes);
  };
  // The promotion's writes wait on the server until the device is gone.
  std::atomic<bool> retenir{true};
  // Atomic, like retenir, because the interceptor sits waiting in its loop while the test goes on
  // and reads or changes these values.
  std::atomic<int> recues{0};
  serveurEssai().setIntercepteur([&](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // Reads are answered at once, so the child can get as far as its write; every other request is
    // counted and held.
    if (r.valeur(QStringLiteral("action")).startsWith(QLatin1String("get_"))) return std::nullopt;
    ++recues;
    while (retenir) QThread::msleep(2);
    // Once released, the request takes its normal course on the server, although the device that
    // sent it is gone.
    return std::nullopt;
  });
  QProcess enfant;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kVariableEnfant), QStringLiteral("1"));
  // The child works on this test's data folder and talks to this test's server, so it acts as the
  // same device as the parent.
  env.insert(QStringLiteral("MERUVA_DONNEES"), dossier());
  env.insert(QStringLiteral("MERUVA_SERVEUR"), serveurEssai().adresse());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  enfant.setProcessEnvironment(env);
  enfant.setStandardErrorFile(QProcess::nullDevice());
  // Starts this very test program again, with a filter that selects the child's test alone.
  enfant.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=PassageClasseEnfant.*"), QStringLiteral("--gtest_brief=1")});
  ASSERT_TRUE(attendreEnfantPret(enfant, 180000));
  // The kill waits for a held write, so the request has reached the server but its answer has not
  // been sent.
  ASSERT_TRUE(tuerEnfantA(
      enfant, [&] { return recues.load() > 0; }, 0));
  ASSERT_TRUE(enfantTermine(enfant, 30000));
  // Released after the child has ended; earlier, the child might still receive the answer and
  // finish normally.
  retenir = false;
  // The server finishes the held request in its own time, so the final state is awaited rather
  // than read once.
  ASSERT_TRUE(attendreQue([&] { return etat() == "promus 7, arrivées 7, lignes 14"; }))
      << etat().toStdString();

  serveurEssai().setIntercepteur(nullptr);
  // Reads the settings again, since the child used the same data folder and may have changed them
  // after this process last loaded them.
  PreferencesStore::instance().ouvrir();
  // The repeated promotion reports its seven pupils as usual, while the row count stays at 14
  // instead of growing to 21.
  EXPECT_EQ(attendre(promouvoirTues()), 7);
  EXPECT_EQ(etat(), "promus 7, arrivées 7, lignes 14");
}

// Screens of each step, light and dark.
TEST_F(PassageClasse, Captures) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "sans MERUVA_CAPTURES";
  auto* e = ouvrirPassage();
  epuiserEvenements();
  capturer(_nav, "passage_depart");
  chargerC1(e, {1, 2, 3, 4});
  e->suivant();
  e->findChild<QCheckBox*>("facturerReinscription")->setChecked(true);
  e->findChild<QPushButton*>("fraisCatalogue_REI")->click();
  epuiserEvenements();
  capturer(_nav, "passage_decision");
  e->choisirArrivee("SEC", "OP2", "C2");
  e->suivant();
  epuiserEvenements();
  capturer(_nav, "passage_validation");
  e->findChild<QPushButton*>("appliquerPassage")->click();
  QDialog* d = attendreDialogue("confirmerPassage");
  ASSERT_NE(d, nullptr);
  capturer(d, "passage_confirmation");
  // Closes the confirmation without agreeing to it, as the capture needs the dialog but not the
  // passage.
  d->reject();
}

// Locally a promotion is one write: a failure at the fifth pupil leaves every enrolment and every
// file as it was, and says so.
TEST_F(PassageClasse, LocalPanneAuCinquiemeEleveNeDeplacePersonne) {
  // The trigger makes SQLite abort the insertion of E05's arrival enrolment, a failure in the
  // middle of the work with pupils both before and after it in the selection.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_passage BEFORE INSERT ON inscriptions_ecole WHEN NEW.matricule = 'E05' "
          "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  auto* e = ouvrirPassage();
  chargerC1(e, {1, 2, 3, 4, 5, 6});
  e->choisirArrivee("SEC", "OP2", "C2");
  confirmer(e, "appliquerPassage", "confirmerPassage");
  EXPECT_TRUE(BarreMessage::dernier().contains("disque plein")) << BarreMessage::dernier().toStdString();
  // Covers the pupils ahead of the failure, the one that failed and the one behind it: none may
  // keep an arrival enrolment, a changed status or a moved file.
  for (int i = 1; i <= 6; ++i) {
    const QString m = matricule(i);
    SCOPED_TRACE(m.toStdString());
    EXPECT_TRUE(inscriptionLocale(m, "2027-2028").isEmpty());
    EXPECT_EQ(inscriptionLocale(m, "2026-2027").value("statut").toString(), "inscrit");
    EXPECT_EQ(ficheLocale(m).value("classe").toString(), "C1");
  }
  // The service alone behaves the same.
  InscriptionEcoleService ins;
  Rows eleves;
  // E01 comes before E05, so there is earlier work to roll back when the second pupil fails.
  for (int i : {1, 5}) eleves << Row{{"matricule", matricule(i)}, {"classe", "C1"}};
  // Called directly, the service reports the failure by throwing; through the screen the same
  // error ended up in the message bar.
  EXPECT_ANY_THROW(attendre(ins.passageClasse("2027-2028", "2026-2027", "C2", eleves, {}, "", "", "promu")));
  EXPECT_EQ(inscriptionLocale("E01", "2026-2027").value("statut").toString(), "inscrit");
}

}  // namespace passageClasseTest
