/*
 * Drives the money dialogs of a tenant's file by clicking named widgets, then checks the result in
 * three places: the text on screen, the text of the PDFs written to the temporary folder, and the
 * stored rows. A test usually saves a tenant and its instalments first, opens the file, opens a
 * sheet from a button, and closes the dialogs that follow before opening the next sheet. Three
 * tests stay on the local database throughout. The others also go online against a test server,
 * whose interceptors refuse, fail or delay chosen requests. Amounts read back from storage are
 * mostly compared in whole cents.
 */
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <tuple>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "impression/document_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "locataires_fixture.h"
#include "secteurs/hotel/encaissement_loyer.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/hotel_locataires_screen.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/raccordement_hotel.h"
#include "secteurs/hotel/rapport_locataires.h"
#include "secteurs/hotel/releves_locataire.h"
#include "support/page_pdf.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/champ_bordereau.h"

namespace testHotelArgentLocataires {

namespace {
// A missing label gives a marker instead of null, so a comparison fails with a readable value
// rather than a crash. Because pending deletions are carried out here, a pointer taken earlier to
// a row that was already due for deletion is dangling after this call.
QString texte(QWidget* w, const QString& nom) {
  // Lists redrawn by a reload leave their old rows for the next turn of the loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* l = w ? w->findChild<QLabel*>(nom) : nullptr;
  return l ? l->text() : QStringLiteral("<absent>");
}
// The newest temporary PDF of that base name.
QString temporaire(const QString& base) {
  // Name order stands in for age, which works for suffixes of fixed width such as the thirteen
  // digits checked further down. The underscore in the pattern matters too: "situation_locataire"
  // does not pick up files named "situation_locataires_…".
  const QDir d(fichiersTemporaires::dossier());
  const QStringList l = d.entryList({base + "_*.pdf"}, QDir::Files, QDir::Name);
  return l.isEmpty() ? QString() : d.filePath(l.last());
}
// The first page on white, twice its size, for review.
void capturePdf(const QByteArray& pdf, const QString& nom) {
  // Without this variable nothing is rendered or written, so an ordinary run leaves no images
  // behind.
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  premierePagePdf(pdf, 2).save(dossier + "/hotel_" + nom + ".png");
}
// Whole cents make the comparisons exact: 450 becomes 45000. A missing field converts to 0.0 and
// so reads as 0 cents, which means a test that must tell "no row" from "nothing paid" has to check
// isEmpty() on the row instead.
qint64 cAL(const QVariant& v) { return montants::centimes(v.toDouble()); }
}  // namespace

// A tenant's money on its file, over the local database (the clock on 7 March 2025) unless told.
class HotelArgentLocataires : public EcransLocataires {
 protected:
  // A fatal failure in the base SetUp only returns from that function, so it has to be tested here
  // before anything is built on a half-prepared fixture.
  void SetUp() override {
    EcransLocataires::SetUp();
    if (HasFatalFailure()) return;
    raccorderArgentLocataires();
  }
  // What a test set up on the server is dropped before the base class takes its own part down.
  void TearDown() override {
    serveurEssai().effacerComportements();
    EcransLocataires::TearDown();
  }
  // Saves through the service and returns the identifier that the tests pass on as iu. The
  // currency is fixed to USD; garantie is the opening deposit, so 80 here leaves 30 after 50 has
  // been drawn from it.
  QString locataire(const QString& nom, double loyer, const QString& debut, double garantie = 0,
                    const QString& bien = {}) {
    HotelService s;
    return attendre(s.saveLocataire({{"nom", nom},
                                     {"tel", "0990001"},
                                     {"loyer_mensuel", loyer},
                                     {"date_debut_bail", debut},
                                     {"bien", bien},
                                     {"devise", "USD"}},
                                    garantie));
  }
  // Returns null for an absent or disabled button, so callers assert on the result before using
  // it. The sheet is found by its object name once the click has opened it.
  QDialog* ouvrir(HotelLocataireDetailScreen* e, const char* bouton, const QString& feuille) {
    auto* b = enfant<QAbstractButton>(e, bouton);
    if (!b || !b->isEnabled()) return nullptr;
    b->click();
    return attendreDialogue(feuille);
  }
  // Asks the service again rather than the screen, so it shows what is stored and not what is
  // displayed. An empty row means the month was never written, which the tests use to prove that a
  // refusal left no trace.
  Row mois(const QString& iu, const QString& periode) {
    HotelService s;
    for (const Row& r : attendre(s.getLoyers(iu)))
      if (r.value("periode") == periode) return r;
    return {};
  }
  // The format asked, then the action dialog: the receipt's text from its temporary file.
  QString recuA4(const QString& base) {
    // Must follow directly after the save, because it reads the newest file of that base name. A
    // dialog that does not appear yields a marker text, so the caller's contains() checks fail and
    // can print why. Rejecting the action dialog and draining the events leaves the way clear for
    // the next sheet.
    QDialog* format = attendreDialogue("dialogueFormatRecu");
    if (!format) return QStringLiteral("<pas de format>");
    cliquer(format, "formatA4");
    QDialog* actions = attendreDialogue("dialogueDocument");
    if (!actions) return QStringLiteral("<pas d'actions>");
    const QString t = textePdf(temporaire(base), QStringLiteral("\n"));
    actions->reject();
    epuiserEvenements();
    return t;
  }
};

TEST_F(HotelArgentLocataires, EncaissementRecapSolderEtRefus) {
  const QString iu = locataire("Amani", 450, "2025-01-01");
  HotelService s;
  // The three numbers are the part drawn from the deposit, the month's due and the instalment.
  // Here 0, 450 and 300 leave 150 to pay in March.
  attendre(s.ajouterTrancheLoyer("Amani", "", "USD", iu, "Cash", 0, 450, 300, "", "2025-03"));
  HotelLocataireDetailScreen* e = fiche(iu);
  QDialog* f = ouvrir(e, "boutonLoyer", "feuilleEncaisserLoyer");
  ASSERT_TRUE(f);
  EXPECT_EQ(enfant<QLineEdit>(f, "champPeriode")->text(), "2025-03");
  EXPECT_EQ(enfant<QLineEdit>(f, "champDu")->text(), "450,00");
  // The payment starts at the full due, not at what is left. What remains afterwards would be 150
  // - 450, and it is shown as 0,00 rather than as a negative amount.
  EXPECT_EQ(enfant<QLineEdit>(f, "champVersement")->text(), "450,00");
  EXPECT_EQ(texte(f, "recapDejaPaye"), "300,00\u00a0USD");
  EXPECT_EQ(texte(f, "recapResteAvant"), "150,00\u00a0USD");
  EXPECT_EQ(texte(f, "recapResteApres"), "0,00\u00a0USD");
  EXPECT_EQ(texte(f, "titreTranches"), "Tranches déjà versées (1)");
  auto* solder = enfant<QPushButton>(f, "boutonSolderReste");
  EXPECT_EQ(solder->text(), "Solder le reste (150,00)");
  solder->click();
  // The remainder reads 0,00 both before and after the click, so only this field proves that the
  // button replaced 450 with 150.
  EXPECT_EQ(enfant<QLineEdit>(f, "champVersement")->text(), "150,00");
  EXPECT_EQ(texte(f, "recapResteApres"), "0,00\u00a0USD");
  capturer("locataire_encaissement", f);

  // A month without a row: nothing paid, no instalments; a due of 0 leaves nothing to settle.
  saisir(f, "champPeriode", "2025-02");
  EXPECT_EQ(texte(f, "recapDejaPaye"), "0,00\u00a0USD");
  EXPECT_FALSE(enfant<QWidget>(f, "titreTranches"));
  // Nothing has been paid against a due above 0, so there is still something to settle. The same
  // button is kept across the change of month, which is why the pointer taken earlier is still
  // used.
  EXPECT_TRUE(solder->isEnabled());
  saisir(f, "champDu", "0");
  EXPECT_FALSE(solder->isEnabled());

  // Refused without closing: a malformed month, a negative or unreadable amount; empty does nothing.
  const struct {
    const char* periode;
    const char* champ;
    const char* valeur;
    const char* message;
  } refus[] = {{"2025-3", "champVersement", "10", "Période invalide (AAAA-MM)"},
               {"2025-13", "champVersement", "10", "Période invalide (AAAA-MM)"},
               {"2025-02", "champVersement", "-5", "Ce versement : un montant ne peut pas être négatif."},
               {"2025-02", "champDeduction", "-1", "Déduction : un montant ne peut pas être négatif."},
               {"2025-02", "champDu", "douze", "Montant dû : « douze » n'est pas un nombre."},
               {"  ", "champVersement", "10", ""}};
  // A refused sheet keeps what was typed, so each case first restores good values and types the
  // faulty one last. Without this, "douze" would still be in the due when the blank month is
  // tried.
  for (const auto& r : refus) {
    saisir(f, "champDu", "450");
    saisir(f, "champVersement", "450");
    saisir(f, "champDeduction", "0");
    saisir(f, "champPeriode", r.periode);
    saisir(f, r.champ, r.valeur);
    cliquer(f, "boutonEnregistrerVersement");
    epuiserEvenements();
    EXPECT_TRUE(f->isVisible()) << r.periode << " " << r.valeur;
    // A hidden label counts as no message. That is what the last case expects: a blank month keeps
    // the sheet open and says nothing.
    auto* erreur = enfant<QLabel>(f, "erreurEncaissement");
    EXPECT_EQ(erreur->isVisible() ? erreur->text() : QString(), QString::fromUtf8(r.message)) << r.valeur;
  }
  // After all the refusals March still holds only the first instalment, 300,00.
  EXPECT_EQ(cAL(mois(iu, "2025-03").value("montant_paye")), 30000);

  // 150,00 by card: the month is settled, the cleaned reference kept with the money received.
  saisir(f, "champPeriode", "2025-03");
  saisir(f, "champVersement", "150,00");
  enfant<QComboBox>(f, "choixMode")->setCurrentText("Carte bancaire");
  auto* bordereau = enfant<ChampBordereau>(f, "champBordereau");
  ASSERT_TRUE(bordereau && bordereau->pertinent());
  // The outer spaces are to be trimmed and the inner run of three reduced to one, giving "VIR
  // 2025" in the query below.
  bordereau->champ()->setText("  VIR   2025 ");
  cliquer(f, "boutonEnregistrerVersement");
  const QString recu = recuA4("recu_loyer");
  for (const char* attendu : {"Versement de ce jour", "150,00 USD", "Total payé (cumul)", "450,00 USD",
                              "Payé", "Reste à payer", "0,00 USD"})
    EXPECT_TRUE(recu.contains(QString::fromUtf8(attendu))) << attendu << "\n" << recu.toStdString();
  const Row m = mois(iu, "2025-03");
  EXPECT_EQ(m.value("statut"), "paye");
  EXPECT_EQ(cAL(m.value("montant_paye")), 45000);
  // The amount is enough to find this payment, since the only other one in the table is the
  // instalment of 300.
  EXPECT_EQ(valeur("SELECT num_bordereau FROM ventes WHERE tot_pv = 150"), "VIR 2025");
  EXPECT_EQ(valeur("SELECT mode_paiement FROM ventes WHERE tot_pv = 150"), "Carte bancaire");
  // Two instalments for March but one row: an instalment adds to its month instead of creating
  // another.
  EXPECT_EQ(e->loyers().size(), 1);
}

TEST_F(HotelArgentLocataires, EncaissementExcedentStatutsEtEchecEnLigne) {
  const QString iu = locataire("Bisimwa", 450, "2025-01-01", 80);
  HotelLocataireDetailScreen* e = fiche(iu);
  // 600 on 450 with nothing paid is refused, the sheet open with what was typed; 450 with 50 drawn
  // from the deposit: "payé", nothing left, March untouched.
  QDialog* f = ouvrir(e, "boutonLoyer", "feuilleEncaisserLoyer");
  ASSERT_TRUE(f);
  saisir(f, "champPeriode", "2025-02");
  saisir(f, "champVersement", "600");
  saisir(f, "champDeduction", "50");
  // The guarded pointer becomes null if the sheet is deleted on closing, so the assertion below
  // can test it instead of reading freed memory.
  QPointer<QDialog> ouverte(f);
  cliquer(f, "boutonEnregistrerVersement");
  epuiserEvenements();
  ASSERT_TRUE(ouverte && ouverte->isVisible());
  // The limit quoted is the whole 450 although 50 is to come from the deposit. The deduction pays
  // part of the instalment and is not added to it: the accepted entry below, 450 with 50 deducted,
  // is stored as 450 paid and not 500.
  EXPECT_EQ(texte(f, "erreurEncaissement"), "Ce versement : il dépasse ce qui reste dû (450,00\u00a0USD).");
  EXPECT_EQ(enfant<QLineEdit>(f, "champVersement")->text(), "600");
  EXPECT_TRUE(mois(iu, "2025-02").isEmpty());
  saisir(f, "champVersement", "450");
  cliquer(f, "boutonEnregistrerVersement");
  const QString recu = recuA4("recu_loyer");
  EXPECT_TRUE(recu.contains("Total payé (cumul)")) << recu.toStdString();
  EXPECT_TRUE(recu.contains(QString::fromUtf8("450,00 USD")));
  EXPECT_TRUE(recu.contains(QString::fromUtf8("Déduit de la garantie")));
  EXPECT_TRUE(recu.contains(QString::fromUtf8("Solde de garantie après")));
  EXPECT_TRUE(recu.contains(QString::fromUtf8("30,00 USD")));  // 80 less 50, as reloaded
  const Row fev = mois(iu, "2025-02");
  EXPECT_EQ(cAL(fev.value("montant_paye")), 45000);
  EXPECT_EQ(fev.value("statut"), "paye");
  EXPECT_TRUE(mois(iu, "2025-03").isEmpty());
  // The service refuses it whatever the screen: 3 000 on a month of 300 with 100 paid writes nothing.
  {
    HotelService s;
    attendre(s.ajouterTrancheLoyer("Bisimwa", "", "USD", iu, "Cash", 0, 300, 100, "", "2025-04"));
    // The count is taken after the first instalment of 100, so any sale written by a refused call
    // would show as a difference.
    const int ventes = valeur("SELECT COUNT(*) FROM ventes").toInt();
    // With 300 due and 100 paid, 200 is left: 200.01 is one cent too much and is refused, while
    // exactly 200 is accepted below and settles the month.
    for (double trop : {3000.0, 200.01})
      EXPECT_THROW(
          attendre(s.ajouterTrancheLoyer("Bisimwa", "", "USD", iu, "Cash", 0, 300, trop, "", "2025-04")),
          ErreurMeruva)
          << trop;
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), ventes);
    EXPECT_EQ(cAL(mois(iu, "2025-04").value("montant_paye")), 10000);
    attendre(s.ajouterTrancheLoyer("Bisimwa", "", "USD", iu, "Cash", 0, 300, 200, "", "2025-04"));
    EXPECT_EQ(mois(iu, "2025-04").value("statut"), "paye");
  }

  // The receipt's word: the answer's status when given, else from the figures, in cents.
  const struct {
    const char* statut;
    double du, paye;
    const char* attendu;
  } statuts[] = {{"paye", 450, 0, "Payé"},     {"partiel", 450, 450, "Partiel"}, {"", 450, 449.995, "Payé"},
                 {"", 450, 449.99, "Partiel"}, {"", 0, 10, "Partiel"},           {"", 0, 0, "Impayé"}};
  // A given status wins over the figures, so "partiel" stays even at 450 of 450. Without one,
  // 449.995 rounds to 45000 cents and counts as paid, while 449.99 is 44999 and does not. A due of
  // 0 with 10 paid reads as partial, and with nothing paid as unpaid.
  for (const auto& c : statuts)
    EXPECT_EQ(encaissementLoyer::libelleStatut(c.statut, c.du, c.paye), QString::fromUtf8(c.attendu))
        << c.statut << c.paye;
  // The file opened on the local database is left before the switch to the server.
  nav->back();

  // Online: an answer without the paid total gives P + V; a refusal shows the error, reloads and
  // opens no receipt.
  enLigne(true);
  const QString enLigneIu = locataire("Chiza", 100, "2025-01-01");
  // Returning nullopt leaves a request to the server's usual handling, so the loads still work.
  // One interceptor serves both attempts: the amount travels as text, "7.0" is refused, and any
  // other instalment gets a bare success.
  serveurEssai().setIntercepteur([](const RequeteHttp& q) -> std::optional<ReponseHttp> {
    // The instalment goes in one call with its money.
    const QString etapes = q.valeur("etapes");
    if (!etapes.contains("payer_tranche_loyer")) return std::nullopt;
    if (etapes.contains(R"("montant_tranche":"7.0")"))
      return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Mois clôturé"}});
    // The answer carries no total and no status for the month, so the receipt has to work them
    // out: 0 + 40 paid, 100 - 40 = 60 left, hence "Partiel".
    return ReponseHttp::json(QJsonObject{{"status", "success"}});
  });
  e = fiche(enLigneIu);
  f = ouvrir(e, "boutonLoyer", "feuilleEncaisserLoyer");
  ASSERT_TRUE(f);
  saisir(f, "champVersement", "40");
  cliquer(f, "boutonEnregistrerVersement");
  const QString partiel = recuA4("recu_loyer");
  EXPECT_TRUE(partiel.contains("Partiel")) << partiel.toStdString();
  EXPECT_TRUE(partiel.contains(QString::fromUtf8("40,00 USD")));
  EXPECT_TRUE(partiel.contains(QString::fromUtf8("60,00 USD")));

  f = ouvrir(e, "boutonLoyer", "feuilleEncaisserLoyer");
  ASSERT_TRUE(f);
  saisir(f, "champVersement", "7");
  // Both lists are measured before the click, so that mid() below sees only the requests caused by
  // this attempt.
  const int avant = requetesHotel().size();
  const int avantAppels = appelsHotel().size();
  cliquer(f, "boutonEnregistrerVersement");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur : Mois clôturé"; }));
  // Checking enChargement() alone could succeed before the reload has even begun. The wait
  // therefore first looks for a new get_loyers request, and only then for the end of loading.
  ASSERT_TRUE(attendreQue([&] {
    for (const RequeteHttp& q : requetesHotel().mid(avant))
      if (q.valeur("action") == "get_loyers") return !e->enChargement();
    return false;
  }));
  laisserPasserTempsReel(50);  // a receipt offer, were one made, would open meanwhile
  EXPECT_FALSE(dialogue("dialogueFormatRecu"));
  // The money went in the refused call with its instalment, never on its own.
  for (const RequeteHttp& q : appelsHotel().mid(avantAppels))
    EXPECT_NE(q.valeur("action"), "enregistrer_acompte");
}

TEST_F(HotelArgentLocataires, RegularisationConditionsCasesEtEnregistrement) {
  // Neither start nor rows, then no rent: the two messages, no sheet.
  for (const auto& [loyer, debut, message] : QList<std::tuple<double, QString, QString>>{
           {100, "", "Renseignez d'abord le « Mois de début de paiement » (Modifier le locataire)."},
           {0, "2025-01-01", "Définissez d'abord le loyer mensuel du locataire."}}) {
    HotelLocataireDetailScreen* e = fiche(locataire("Sans", loyer, debut));
    enfant<QAbstractButton>(e, "boutonRegulariser")->click();
    // The two cases expect different messages, so the one left by the first case cannot satisfy
    // the wait in the second.
    ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == message; })) << message.toStdString();
    EXPECT_FALSE(dialogue("feuilleRegulariser"));
    nav->back();
  }

  const QString iu = locataire("Dunia", 100, "2025-01-01");
  HotelService s;
  attendre(s.ajouterTrancheLoyer("Dunia", "", "USD", iu, "Cash", 0, 100, 100, "", "2025-02"));
  attendre(s.ajouterTrancheLoyer("Dunia", "", "USD", iu, "Cash", 0, 100, 40, "", "2025-03"));
  HotelLocataireDetailScreen* e = fiche(iu);
  QDialog* f = ouvrir(e, "boutonRegulariser", "feuilleRegulariser");
  ASSERT_TRUE(f);
  EXPECT_EQ(texte(f, "aideRegulariser"),
            "Cochez les mois déjà payés (loyer 100,00\u00a0USD). Les mois non cochés restent dus.");
  const QList<QCheckBox*> cases = f->findChildren<QCheckBox*>("caseMois");
  // The boxes run from the first month due, January, to the current month of the test clock,
  // March. January is offered although it has no row.
  ASSERT_EQ(cases.size(), 3);
  // Puts the whole list into one string: "+" ticked, "-" not ticked, "!" locked. "2025-02+!" is a
  // month that is ticked and cannot be changed.
  const auto etat = [&] {
    QStringList t;
    for (QCheckBox* c : cases) t << c->text() + (c->isChecked() ? "+" : "-") + (c->isEnabled() ? "" : "!");
    return t.join(' ');
  };
  // February is settled and locked; a partly paid March is not.
  EXPECT_EQ(etat(), "2025-01- 2025-02+! 2025-03-");
  EXPECT_EQ(f->findChildren<QLabel*>("sousTitreMois").size(), 1);
  // Both buttons must pass over locked months: February stays ticked when everything is unticked.
  cliquer(f, "boutonToutCocher");
  EXPECT_EQ(etat(), "2025-01+ 2025-02+! 2025-03+");
  cliquer(f, "boutonDecocher");
  EXPECT_EQ(etat(), "2025-01- 2025-02+! 2025-03-");
  cases[0]->setChecked(true);
  cases[2]->setChecked(true);
  capturer("locataire_regularisation", f);
  cliquer(f, "boutonEnregistrerMois");
  // Three boxes are ticked but only two are counted, since February was already settled.
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "2 mois marqué(s) payé(s)."; }));
  EXPECT_EQ(cAL(mois(iu, "2025-01").value("montant_paye")), 10000);
  EXPECT_EQ(mois(iu, "2025-03").value("statut"), "paye");
  // March already had 40. Marking it paid raises it to the due of 100 and does not add 100 on top.
  EXPECT_EQ(cAL(mois(iu, "2025-03").value("montant_paye")), 10000);
  EXPECT_TRUE(e->_moisImpayes().isEmpty());
  // No money moves: only the two instalments taken before are in the takings.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 2);
  nav->back();

  // A start after today: no month to tick, and 0 marked.
  e = fiche(locataire("Futur", 100, "2025-06-01"));
  f = ouvrir(e, "boutonRegulariser", "feuilleRegulariser");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->findChildren<QCheckBox*>("caseMois").isEmpty());
  cliquer(f, "boutonEnregistrerMois");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "0 mois marqué(s) payé(s)."; }));
}

TEST_F(HotelArgentLocataires, MouvementsDeGarantie) {
  const QString iu = locataire("Espoir", 100, "2025-03-01");
  HotelLocataireDetailScreen* e = fiche(iu);
  QDialog* f = ouvrir(e, "boutonGarantie", "feuilleGarantie");
  ASSERT_TRUE(f);
  auto* type = enfant<QComboBox>(f, "choixType");
  EXPECT_EQ(type->count(), 3);
  EXPECT_EQ(type->itemText(0), "Dépôt (+)");
  EXPECT_EQ(texte(f, "libelleMode"), "Mode de paiement (entrée caisse)");
  // Nothing, 0 and below keep the sheet.
  for (const char* montant : {"", "0", "-5", "cent"}) {
    saisir(f, "champMontant", montant);
    cliquer(f, "boutonEnregistrerGarantie");
    epuiserEvenements();
    EXPECT_TRUE(f->isVisible()) << montant;
  }
  // The loop ends on "cent", so the message still showing belongs to that last entry.
  EXPECT_EQ(texte(f, "erreurGarantie"), "Montant : « cent » n'est pas un nombre.");
  // A deposit of 100 by card, its reference cleaned and kept with the money received.
  saisir(f, "champMontant", "100");
  enfant<QComboBox>(f, "choixMode")->setCurrentText("Carte bancaire");
  enfant<ChampBordereau>(f, "champBordereau")->champ()->setText(" CHQ   77 ");
  saisir(f, "champMotif", "  Caution  ");
  capturer("locataire_garantie", f);
  cliquer(f, "boutonEnregistrerGarantie");
  QString recu = recuA4("recu_garantie");
  EXPECT_TRUE(recu.contains(QString::fromUtf8("Dépôt"))) << recu.toStdString();
  EXPECT_TRUE(recu.contains("Motif"));
  EXPECT_TRUE(recu.contains(QString::fromUtf8("Nouveau solde de garantie")));
  EXPECT_EQ(valeur("SELECT num_bordereau FROM ventes WHERE nature = 'GARANTIE LOCATAIRE'"), "CHQ 77");
  // The reason is stored without the spaces typed around it.
  EXPECT_EQ(valeur("SELECT motif FROM hotel_garanties WHERE type = 'depot'"), "Caution");

  // A deduction moves no money and ignores a reference typed before switching to it.
  f = ouvrir(e, "boutonGarantie", "feuilleGarantie");
  ASSERT_TRUE(f);
  // The card and the reference are entered while the type is still a deposit, because choosing a
  // deduction hides the payment mode. This way the sheet holds a leftover entry that must have no
  // effect.
  enfant<QComboBox>(f, "choixMode")->setCurrentText("Carte bancaire");
  enfant<ChampBordereau>(f, "champBordereau")->champ()->setText("REF 1");
  type = enfant<QComboBox>(f, "choixType");
  // Looked up by its data key, so neither the wording nor the order of the choices matters.
  type->setCurrentIndex(type->findData("deduction"));
  EXPECT_TRUE(enfant<QLabel>(f, "noteDeduction")->isVisible());
  EXPECT_FALSE(enfant<QComboBox>(f, "choixMode")->isVisible());
  saisir(f, "champMontant", "40");
  cliquer(f, "boutonEnregistrerGarantie");
  recu = recuA4("recu_garantie");
  EXPECT_TRUE(recu.contains(QString::fromUtf8("Déduction"))) << recu.toStdString();
  EXPECT_FALSE(recu.contains("Motif"));
  // The one sale is the deposit made earlier; the deduction adds neither a sale nor an expense. It
  // does bring the balance from 100 to 60.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 1);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM depenses").toInt(), 0);

  // A restitution larger than what is left (60): refused with the balance, nothing paid out.
  const auto restituer = [&](const char* montant) {
    QDialog* r = ouvrir(e, "boutonGarantie", "feuilleGarantie");
    EXPECT_TRUE(r);
    if (!r) return;
    auto* t = enfant<QComboBox>(r, "choixType");
    t->setCurrentIndex(t->findData("restitution"));
    EXPECT_EQ(texte(r, "libelleMode"), "Mode de paiement (sortie caisse)");
    enfant<QComboBox>(r, "choixMode")->setCurrentText("Carte bancaire");
    enfant<ChampBordereau>(r, "champBordereau")->champ()->setText("RB 9");
    saisir(r, "champMontant", montant);
    cliquer(r, "boutonEnregistrerGarantie");
  };
  restituer("70");
  ASSERT_TRUE(attendreQue([] {
    // Narrow no-break spaces are taken out before comparing, while the ordinary no-break space
    // before USD is kept and has to match.
    return QString(Avis::dernier()).remove(QChar(0x202F)) ==
           "Erreur : Retrait refusé : il dépasse le solde de la garantie (reste : 60,00\u00a0USD).";
  })) << Avis::dernier().toStdString();
  // The balance is read from the screen, so the reload that follows the refusal must be over
  // first.
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM depenses").toInt(), 0);
  EXPECT_EQ(montants::centimes(e->solde()), 6000);
  // The whole balance goes back: its expense with the reference, the balance at 0.
  restituer("60");
  // The text is not needed here, but the call is: it answers the format and action dialogs, which
  // would otherwise stay open.
  recuA4("recu_garantie");
  // No filter is needed, as the table was shown to be empty just before and this is its first row.
  EXPECT_EQ(valeur("SELECT categorie FROM depenses"), "Restitution garantie");
  EXPECT_EQ(valeur("SELECT num_bordereau FROM depenses"), "RB 9");
  EXPECT_EQ(cAL(valeur("SELECT montant FROM depenses")), 6000);
  EXPECT_EQ(montants::centimes(e->solde()), 0);
  EXPECT_EQ(texte(e, "texteSolde"), "Solde garantie : 0,00\u00a0USD");

  // Online, a refused movement: the error, the file reloaded, no receipt.
  enLigne(true);
  nav->back();
  e = fiche(locataire("Faida", 100, "2025-03-01"));
  // Only requests that add a deposit movement are refused; everything else, the reload included,
  // goes through as usual.
  serveurEssai().setIntercepteur([](const RequeteHttp& q) -> std::optional<ReponseHttp> {
    if (!q.valeur("etapes").contains("add_garantie")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Caisse fermée"}});
  });
  f = ouvrir(e, "boutonGarantie", "feuilleGarantie");
  ASSERT_TRUE(f);
  saisir(f, "champMontant", "5");
  cliquer(f, "boutonEnregistrerGarantie");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur : Caisse fermée"; }));
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  laisserPasserTempsReel(50);  // a receipt offer, were one made, would open meanwhile
  EXPECT_FALSE(dialogue("dialogueFormatRecu"));
}

TEST_F(HotelArgentLocataires, VersementsDuMoisEtRecuCumule) {
  const QString iu = locataire("Gloire", 300, "2025-03-01", 100);
  HotelService s;
  attendre(s.ajouterTrancheLoyer("Gloire", "", "USD", iu, "Cash", 0, 300, 100, "", "2025-03"));
  // Of these 50, 40 come from the deposit. The month then stands at 100 + 50 = 150 paid out of
  // 300.
  attendre(s.ajouterTrancheLoyer("Gloire", "", "USD", iu, "Orange Money", 40, 300, 50, "", "2025-03"));
  HotelLocataireDetailScreen* e = fiche(iu);
  QWidget* ligne = e->findChild<QWidget*>("ligneLoyer");
  ASSERT_TRUE(ligne);
  QTest::mouseClick(ligne, Qt::LeftButton, {}, QPoint(ligne->width() / 3, ligne->height() / 2));
  QDialog* f = attendreDialogue("feuilleVersements");
  ASSERT_TRUE(f);
  EXPECT_EQ(texte(f, "titreFeuille"), "Versements — 2025-03");
  EXPECT_EQ(texte(f, "resumeVersements"), "Dû 300,00 · Payé 150,00 · Reste 150,00\u00a0USD");
  const QList<QLabel*> montantsV = f->findChildren<QLabel*>("montantVersement");
  const QList<QLabel*> sous = f->findChildren<QLabel*>("sousTitreVersement");
  ASSERT_EQ(montantsV.size(), 2);
  ASSERT_EQ(sous.size(), 2);
  // The last recorded first, the deposit drawn with it in its line.
  EXPECT_EQ(montantsV[0]->text(), "50,00\u00a0USD");
  EXPECT_EQ(sous[0]->text(), "07/03/2025 11:00 · Orange Money · dont garantie 40,00");
  EXPECT_EQ(sous[1]->text(), "07/03/2025 11:00 · Cash");
  capturer("locataire_versements", f);
  cliquer(f, "boutonRecuCumul");
  const QString recu = recuA4("recu_loyer");
  EXPECT_TRUE(recu.contains(QString::fromUtf8("Montant payé"))) << recu.toStdString();
  // A receipt for the month as a whole has no payment of the day, so that line must be absent.
  EXPECT_FALSE(recu.contains(QString::fromUtf8("Versement de ce jour")));
  EXPECT_TRUE(recu.contains("Partiel"));
  EXPECT_TRUE(recu.contains(QString::fromUtf8("Déduit de la garantie")));

  // An unreadable list shows none; an entry that is no object is 0 without a subtitle.
  for (const auto& [json, attendu] : QList<QPair<QString, QString>>{
           {"pas du json", "Aucun versement enregistré."}, {"[7]", "0,00\u00a0USD"}}) {
    // Only this copy of the row is altered and handed straight to the sheet, so nothing stored
    // changes. "pas du json" cannot be parsed at all, whereas "[7]" is a valid list whose entry is
    // a bare number.
    Row m = e->loyers().first();
    m.insert("paiements_json", json);
    lancerTache(relevesLocataire::_detailTranches(e, m), "test");
    f = attendreDialogue("feuilleVersements");
    ASSERT_TRUE(f);
    const QString vu = json.startsWith('[') ? texte(f, "montantVersement") : texte(f, "texteAucunVersement");
    EXPECT_EQ(vu, attendu);
    EXPECT_FALSE(f->findChild<QLabel*>("sousTitreVersement"));
    // Closed before the next turn, so that the wait there finds the new sheet and not this one.
    f->reject();
    epuiserEvenements();
  }
}

TEST_F(HotelArgentLocataires, HistoriqueDesLoyersEntreDeuxMois) {
  // Given from newest to oldest, whereas the selection is expected from oldest to newest. The row
  // without a month carries 999, an amount found nowhere else, so it would be noticed if it
  // reached the document.
  const Rows loyers{{{"periode", "2025-04"}, {"montant_du", 100}, {"montant_paye", 100}, {"statut", "paye"}},
                    {{"periode", "2025-03"},
                     {"montant_du", 100},
                     {"montant_paye", 40},
                     {"deduit_garantie", 10},
                     {"date_paiement", "2025-03-05"},
                     {"statut", "partiel"}},
                    {{"montant_du", 999}, {"montant_paye", 0}},
                    {{"periode", "2024-12"}, {"montant_du", 100}, {"montant_paye", 0}, {"statut", "impaye"}}};
  const auto periodes = [](const Rows& r) {
    QStringList t;
    for (const Row& x : r) t << x.value("periode").toString();
    return t;
  };
  // Whole months, bounds included, a reversed range swapped, rows without a month never kept.
  EXPECT_EQ(periodes(relevesLocataire::moisEntre(loyers, "2025-03", "2025-04")),
            QStringList({"2025-03", "2025-04"}));
  EXPECT_EQ(periodes(relevesLocataire::moisEntre(loyers, "2025-04", "2024-01")),
            QStringList({"2024-12", "2025-03", "2025-04"}));
  EXPECT_TRUE(relevesLocataire::moisEntre(loyers, "2023-01", "2023-12").isEmpty());
  const Row loc{{"nom", "Imani"}, {"devise", "USD"}};
  const QString vide =
      textePdf(relevesLocataire::documentHistorique(loc, loyers, "2023-01", "2023-12")->produire(),
               QStringLiteral("\n"));
  EXPECT_TRUE(vide.contains("Dont garantie")) << vide.toStdString();
  EXPECT_TRUE(vide.contains("Date paiement"));
  // An empty range still prints its totals: due, paid and left, each at 0,00.
  EXPECT_EQ(vide.count(QString::fromUtf8("0,00 USD")), 3);
  // The bounds are passed in reverse on purpose; the heading must still read from March to April.
  // The totals are 100 + 100 = 200 due, 100 + 40 = 140 paid and 60 left.
  const QByteArray pdf = relevesLocataire::documentHistorique(loc, loyers, "2025-04", "2025-03")->produire();
  const QString t = textePdf(pdf, QStringLiteral("\n"));
  for (const char* attendu : {"HISTORIQUE DES LOYERS", "2025-03 → 2025-04", "2025-03-05", "Partiel",
                              "Total dû", "200,00 USD", "140,00 USD", "Reste", "60,00 USD"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  EXPECT_FALSE(t.contains("999"));
  capturePdf(pdf, "historique_loyers");
  // A month in francs (before the tenant's currency changed) is totalled apart, never as dollars.
  Rows deuxDevises = loyers;
  deuxDevises.append({{"periode", "2025-02"},
                      {"montant_du", 500},
                      {"montant_paye", 200},
                      {"devise", "FC"},
                      {"statut", "partiel"}});
  const QString releve =
      textePdf(relevesLocataire::documentHistorique(loc, deuxDevises, "2025-02", "2025-04")->produire(),
               QStringLiteral("\n"));
  // The dollar totals are the same as without the added month, and the francs stand beside them:
  // 500 - 200 = 300. Rows that name no currency take the tenant's, here USD.
  for (const char* attendu : {"200,00 USD · 500,00 FC", "140,00 USD · 200,00 FC", "60,00 USD · 300,00 FC"})
    EXPECT_TRUE(releve.contains(QString::fromUtf8(attendu))) << attendu << "\n" << releve.toStdString();

  // From the file: the range starts on 1 January and today; a date picked shows its month at once.
  const QString iu = locataire("Imani", 100, "2025-01-01");
  HotelService s;
  attendre(s.ajouterTrancheLoyer("Imani", "", "USD", iu, "Cash", 0, 100, 100, "", "2025-03"));
  HotelLocataireDetailScreen* e = fiche(iu);
  QDialog* d = ouvrir(e, "boutonFiltrerPdf", "dialogueHistoriqueLoyers");
  ASSERT_TRUE(d);
  // Only the end of the label is compared, so whatever precedes it on the button does not matter.
  EXPECT_TRUE(enfant<QPushButton>(d, "ligneDu")->text().endsWith("Du  01/2025"));
  EXPECT_TRUE(enfant<QPushButton>(d, "ligneAu")->text().endsWith("Au  03/2025"));
  cliquer(d, "ligneDu");
  QDialog* choix = attendreDialogue("selecteurDate");
  ASSERT_TRUE(choix);
  // A day in the middle of the month shows that only the month is kept: the button then reads
  // 03/2025.
  choix->findChild<QCalendarWidget*>("calendrier")->setSelectedDate(QDate(2025, 3, 15));
  cliquer(choix, "okDate");
  ASSERT_TRUE(attendreQue([&] { return enfant<QPushButton>(d, "ligneDu")->text().endsWith("Du  03/2025"); }));
  cliquer(d, "boutonGenerer");
  QDialog* actions = attendreDialogue("dialogueDocument");
  ASSERT_TRUE(actions);
  const QString chemin = temporaire("historique_loyers");
  EXPECT_TRUE(QRegularExpression("historique_loyers_\\d{13}\\.pdf$").match(chemin).hasMatch())
      << chemin.toStdString();
  const QString lu = textePdf(chemin, QStringLiteral("\n"));
  // Only the start was changed. The end was already March, so the range covers a single month.
  EXPECT_TRUE(lu.contains(QString::fromUtf8("2025-03 → 2025-03"))) << lu.toStdString();
  EXPECT_TRUE(lu.contains("Imani"));
  actions->reject();
  epuiserEvenements();
  // "Annuler" makes nothing.
  const int avant = QDir(fichiersTemporaires::dossier()).entryList({"historique_loyers_*"}).size();
  d = ouvrir(e, "boutonFiltrerPdf", "dialogueHistoriqueLoyers");
  cliquer(d, "boutonAnnuler");
  laisserPasserTempsReel(30);  // a file, were one made, would be written meanwhile
  EXPECT_EQ(QDir(fichiersTemporaires::dossier()).entryList({"historique_loyers_*"}).size(), avant);
}

TEST_F(HotelArgentLocataires, SituationDuLocataireImprimee) {
  const QString iu = locataire("Jolie", 100, "2025-01-01", 250);
  HotelService s;
  attendre(s.ajouterTrancheLoyer("Jolie", "", "USD", iu, "Cash", 0, 100, 40, "", "2025-02"));
  attendre(s.ajouterTrancheLoyer("Jolie", "", "USD", iu, "Cash", 0, 100, 100, "", "2025-03"));
  HotelLocataireDetailScreen* e = fiche(iu);
  // Installed before the print button is pressed, and kept in a variable because the recorded jobs
  // are read from it afterwards.
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirDocument("Bureau");
  cliquer(e, "boutonSituationPdf");
  QDialog* actions = attendreDialogue("dialogueDocument");
  ASSERT_TRUE(actions);
  const QByteArray pdf = octetsFichier(temporaire("situation_locataire"));
  const QString t = textePdf(pdf, QStringLiteral("\n"));
  // Worked out from the data above: the deposit of 250 over a rent of 100 gives 2,5 months.
  // January has no row and counts in full, February lacks 60 and March is settled, so the arrears
  // are 160.
  for (const char* attendu :
       {"SITUATION DU LOCATAIRE", "Loyer mensuel", "100,00 USD", "Début de paiement", "2025-01",
        "Jour d'échéance", "Solde de garantie", "250,00 USD", "Équivalent garantie", "≈ 2,5 mois",
        "Mois impayés", "Arriérés de loyer", "160,00 USD", "Détail des mois impayés", "Historique des loyers",
        "Partiel", "Mouvements de garantie", "Dépôt", "Garantie initiale"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  capturePdf(pdf, "situation_locataire");
  cliquer(actions, "documentImprimer");
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1; }));
  EXPECT_EQ(spool->travaux()[0].value("imprimante").toString(), "Bureau");
  // The choice of printer is cleared again so that it does not carry over into what runs next.
  ImprimantesChoisies::choisirDocument({});

  // Nothing unpaid: 0, 0,00 and no table of unpaid months.
  const QString aJour = textePdf(relevesLocataire::documentSituation(
                                     {{"nom", "X"}, {"loyer_mensuel", 0}, {"devise", "FC"}}, {}, {}, 0, {})
                                     ->produire(),
                                 QStringLiteral("\n"));
  EXPECT_TRUE(aJour.contains(QString::fromUtf8("0,00 FC"))) << aJour.toStdString();
  EXPECT_FALSE(aJour.contains(QString::fromUtf8("Détail des mois impayés")));
  // The tenant passed in has no start date, and the line is left out rather than printed empty.
  EXPECT_FALSE(aJour.contains(QString::fromUtf8("Début de paiement")));
}

TEST_F(HotelArgentLocataires, RapportSituationDesLocataires) {
  const Row sansBien{{"nom", "Kahindo"}, {"loyer_mensuel", 100}, {"statut", "actif"}, {"devise", "USD"}};
  const Row deuxMois{{"nom", "Lumbu"},       {"bien", "Studio 4"},
                     {"loyer_mensuel", 100}, {"date_debut_bail", "2025-02-01"},
                     {"statut", "actif"},    {"devise", "FC"}};
  const Rows paye40{{{"periode", "2025-02"}, {"montant_du", 100}, {"montant_paye", 40}}};
  // With no start date and no rows there is no month to count, so the arrears are 0 even though a
  // rent is set. A missing property is shown as a dash.
  EXPECT_EQ(rapportLocataires::ligne(1, sansBien, 0, {}),
            QStringList({"1", "Kahindo", "-", "100,00", "0,00", "0", "0,00", "actif", "USD"}));
  // The lease starts in February and the clock stands in March: 60 is left for February, and
  // March, which has no row, counts for 100. That makes 2 months and 160,00.
  EXPECT_EQ(rapportLocataires::ligne(2, deuxMois, 12.5, paye40),
            QStringList({"2", "Lumbu", "Studio 4", "100,00", "12,50", "2", "160,00", "actif", "FC"}));

  // From the screen: the balances of its last load, the heading without a firm name, the names on disk.
  const QString iu = locataire("Lumbu", 100, "2025-02-01", 30, "Studio 4");
  HotelService s;
  attendre(s.ajouterTrancheLoyer("Lumbu", "", "USD", iu, "Cash", 0, 100, 40, "", "2025-02"));
  auto* liste = montrer(new HotelLocatairesScreen);
  // The report takes its balances from the list's last load, so the button is pressed only once
  // that load is over.
  ASSERT_TRUE(attendreQue([liste] { return !liste->enChargement(); }));
  cliquer(liste, "boutonRapportSituation");
  QDialog* d = attendreDialogue("dialogueRapport");
  ASSERT_TRUE(d);
  EXPECT_EQ(texte(d, "texteDialogue"), "Que voulez-vous faire ?");
  const QString chemin = temporaire("situation_locataires");
  EXPECT_TRUE(QRegularExpression("situation_locataires_\\d{13}\\.pdf$").match(chemin).hasMatch())
      << chemin.toStdString();
  const QByteArray pdf = octetsFichier(chemin);
  const QString t = textePdf(pdf, QStringLiteral("\n"));
  EXPECT_EQ(t.section(QLatin1Char('\n'), 0, 0).trimmed(), "Situation des locataires -");
  for (const char* attendu : {"Édité le 2025-03-07 11:00", "Arriérés", "Studio 4", "30,00", "160,00", "Dev."})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  capturePdf(pdf, "situation_locataires");
  cliquer(d, "rapportSauvegarder");
  // The name of the copy comes from the test clock, 7 March 2025 at 11:00:00, which makes the path
  // predictable.
  const QString copie =
      QDir(chemins::dossierDocuments("Quovane")).filePath("situation_locataires_250307_110000.pdf");
  ASSERT_TRUE(attendreQue([&] { return QFile::exists(copie); }));
  // Saving also opens the PDF on a screen of its own; that is the screen the nav->back() below
  // leaves.
  ASSERT_TRUE(attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "LirePDF"; }));

  // A tenant whose months cannot be read: the error, no report.
  nav->back();
  enLigne(true);
  comportement(500, "{}");
  const int avant = QDir(fichiersTemporaires::dossier()).entryList({"situation_locataires_*"}).size();
  // Started directly with the tenants and balances already loaded, so the failing server is met
  // when the months are read and not while the list loads.
  rapportLocataires::lancer(liste, liste->locataires(), liste->soldes());
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur : HTTP 500"; }));
  EXPECT_EQ(QDir(fichiersTemporaires::dossier()).entryList({"situation_locataires_*"}).size(), avant);
}

TEST_F(HotelArgentLocataires, RegularisationEnLigneArreteeParUnServeurQuiNeRepondPas) {
  enLigne(true);
  const QString iu = locataire("Malaika", 100, "2025-01-01");
  // Shortens the delays before the file is opened. The clock step below goes through delaiMs, so
  // that it follows the same factor.
  horloge::setFacteurDelais(0.01);
  // February hangs past the time-out, held until the test lets it go (and is refused should it
  // ever be answered).
  struct Porte {
    // Shared between the request handler and the test: vue tells the test that February has
    // arrived, ouverte lets the handler go. The flags are atomic so that the two sides may run on
    // different threads, and the shared pointer keeps them alive as long as the handler still
    // holds them.
    ServeurEssai* serveur;
    std::atomic<bool> ouverte{false};
    std::atomic<bool> vue{false};
  };
  const auto fevrier = std::make_shared<Porte>();
  fevrier->serveur = &serveurEssai();
  serveurEssai().setIntercepteur([fevrier](const RequeteHttp& q) -> std::optional<ReponseHttp> {
    // January and March are not held, so a request for March would reach the server and be
    // recorded like any other.
    if (q.valeur("action") != "enregistrer_loyer" || q.valeur("periode") != "2025-02") return std::nullopt;
    fevrier->vue = true;
    // The wait ends when the test opens the gate or when patienter returns false, whichever comes
    // first.
    while (!fevrier->ouverte && fevrier->serveur->http().patienter(5)) {
    }
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "trop tard"}});
  });
  HotelLocataireDetailScreen* e = fiche(iu);
  QDialog* f = ouvrir(e, "boutonRegulariser", "feuilleRegulariser");
  ASSERT_TRUE(f);
  horloge::simulerDelais(true);  // February's request gives up when the test moves the clock
  cliquer(f, "boutonToutCocher");
  cliquer(f, "boutonEnregistrerMois");
  // The clock may move only once February's request is known to be waiting. Moved earlier, it
  // could make January's request expire instead.
  ASSERT_TRUE(attendreQue([&] { return fevrier->vue.load(); }));
  avancerHorloge(horloge::delaiMs(HotelService::kDelaiMs));
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().contains("Délai"); })) << Avis::dernier().toStdString();
  // The reload after the failure must be finished before the rows on the screen are counted below.
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  fevrier->ouverte = true;
  laisserPasserTempsReel(50);  // the late answer, were it taken, would be told meanwhile
  // This word belongs to the success message, so finding it would mean the late answer had been
  // taken as a result.
  EXPECT_FALSE(Avis::dernier().contains("marqué"));
  QStringList envoyes;
  for (const RequeteHttp& q : requetesHotel())
    if (q.valeur("action") == "enregistrer_loyer") envoyes << q.valeur("periode");
  // The month written before the failure stays; the next one is never sent.
  EXPECT_EQ(envoyes, QStringList({"2025-01", "2025-02"}));
  // Only January's row is there: February was refused in the end and March was not asked for.
  EXPECT_EQ(e->loyers().size(), 1);
}

}  // namespace testHotelArgentLocataires
