/*
 * Exercises the parent portal's screen for one child against a test server and a fixed clock:
 * fees, presences, the card with its QR code and photo, and the two ways into the fee payment
 * sheet. The fixture seeds the server and the parent's session, pushes the screen through the
 * navigator and waits for its two loads to end. The tests then read widgets by object name and
 * compare them with the seeded rows. Scripted answers must be in place before the action that
 * sends the request, and events are drained after a load so that the widgets match the new state.
 */
#include <QCalendarWidget>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "auth/connexion_parent.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "portail_support.h"
#include "secteurs/ecole/portail/frais_payment.h"
#include "secteurs/ecole/portail/parent_enfant_screen.h"
#include "support/lecture_code.h"

namespace {
class Enfant : public TestPortail {
 protected:
  // The clock, the family and the session are in place before a test opens the screen, because
  // opening it sends the first requests and takes today's date as the end of the presence range.
  void SetUp() override {
    TestPortail::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    semerFamille();
    ConnexionParent::ecrire(QStringLiteral("0812345678"), jetonValide());
    // The three rows cover separate cases: a real balance with a discount and a full price, a
    // remainder of 0.00009, and a row whose due is a text and which has no `solde`, so its 15000
    // must be computed from 20000 - 5000.
    donneesEnfantPortail(serveurEssai(), "M1", "A001", "situation:2025-2026",
                         R"([{"code":"MIN","libelle":"Minerval","devise":"USD","du":180,"paye":50,"solde":130,
                              "remise":"10 %","plein":200},
                             {"code":"TRA","libelle":"Transport","devise":"USD","du":50,"paye":49.99991,
                              "solde":0.00009,"remise":"Bourse"},
                             {"code":"UNI","libelle":"Uniforme","devise":"FC","du":"20000","paye":5000}])");
    donneesEnfantPortail(serveurEssai(), "M1", "A001", "situation:2024-2025",
                         R"([{"code":"MIN","libelle":"Minerval","devise":"USD","du":90,"paye":90}])");
    // The third row has no arrival and counts as an absence. The fourth, on 11 March, lies outside
    // the range of 3 to 10 March picked later, so it shows whether the dates are applied.
    donneesEnfantPortail(serveurEssai(), "M1", "A001", "presences",
                         R"([{"date_presence":"2025-03-03","heure_arrivee":"07:40","heure_sortie":"12:00",
                              "sortie_prematuree":"OUI","motif_sortie":"Malade"},
                             {"date_presence":"2025-03-04","heure_arrivee":"07:55","heure_sortie":"10:00",
                              "sortie_prematuree":"oui","motif_sortie":"no"},
                             {"date_presence":"2025-03-05","heure_arrivee":"","heure_sortie":"10:00"},
                             {"date_presence":"2025-03-11","heure_arrivee":"07:30","heure_sortie":"11:00",
                              "sortie_prematuree":"oui","motif_sortie":"Rendez-vous"}])");
  }
  // There is no `photo_url` here; the photo test adds its own. `id_suc` is "1" and must reach the
  // payment sheet unchanged.
  QVariantMap enfantA001() {
    return {{"idm", "M1"},
            {"ecole", "Complexe Scolaire Lumière"},
            {"id_suc", "1"},
            {"matricule", "A001"},
            {"nom_complet", "Amani Kabila"},
            {"classe_nom", "Classe C1"},
            {"section_nom", "Section S1"},
            {"genre", "Fille"}};
  }
  // An empty map stands for the default child, so a test that needs a field missing passes a copy
  // of enfantA001() without it.
  ParentEnfantScreen* ouvrir(QVariantMap enfant = {}) {
    nav->push(QStringLiteral("ParentEnfantScreen"), {{"telephone", "0812345678"},
                                                     {"idm", "M1"},
                                                     {"ecole", "Complexe Scolaire Lumière"},
                                                     {"enfant", enfant.isEmpty() ? enfantA001() : enfant}});
    auto* e = page<ParentEnfantScreen>();
    EXPECT_TRUE(e);
    // Fees and presences have separate loading flags. Waiting for one alone would let a test read
    // the other tab half filled.
    EXPECT_TRUE(attendreQue([&] { return !e->chargementSituation() && !e->chargementPresences(); }));
    epuiserEvenements();
    return e;
  }
};

TEST_F(Enfant, FraisCartesEtTotauxParDevise) {
  ParentEnfantScreen* e = ouvrir();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->messageSituation(), "");
  EXPECT_EQ(e->annee(), "2025-2026");
  EXPECT_EQ(e->annees(), (QStringList{"2025-2026", "2024-2025"}));
  EXPECT_EQ(textes(e, "libelleFrais"), (QStringList{"Minerval", "Transport", "Uniforme"}));
  // 0.00009 left counts as settled.
  EXPECT_EQ(textes(e, "puceFrais"), (QStringList{"Reste", "Réglé", "Reste"}));
  // Two labels for three fees: Uniforme has no `remise`, and Transport has no `plein`, so its
  // label holds the discount alone.
  EXPECT_EQ(textes(e, "remiseFrais"), (QStringList{"🎁 Plein 200.00 USD  •  10 %", "🎁 Bourse"}));
  // Minerval and Uniforme still have something to pay; the settled Transport gets no button.
  EXPECT_EQ(e->findChildren<QPushButton*>("payerFrais").size(), 2);
  // The rest of a currency comes from the sums, not from the rows' balances.
  EXPECT_EQ(textes(e, "texteTotal"), (QStringList{"Total USD — Dû 230.00 · Payé 100.00 · Reste 130.00",
                                                  "Total FC — Dû 20000.00 · Payé 5000.00 · Reste 15000.00"}));
  const auto envoi = actions("get_situation_frais");
  ASSERT_EQ(envoi.size(), 1);
  EXPECT_EQ(noms(envoi[0]), (QStringList{"action", "telephone", "token", "idm", "matricule", "annee"}));
  // The first request names no year, so the "2025-2026" shown above comes from the server's
  // answer.
  EXPECT_EQ(envoi[0].valeur("annee"), "");
  capturer("enfant_frais");

  // Another year: the sheet asks for it; a failed reload hides the fees until the next success.
  auto* annee = enfant<QComboBox>(e, "anneeSelector");
  ASSERT_TRUE(annee);
  repondre(kApiParent, R"({"status":"error","message":"Session expirée."})");
  // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the signal
  // is sent by hand after the index has moved.
  annee->setCurrentIndex(1);
  Q_EMIT annee->activated(1);
  ASSERT_TRUE(attendreQue([&] { return !e->chargementSituation(); }));
  epuiserEvenements();
  EXPECT_EQ(actions("get_situation_frais").last().valeur("annee"), "2024-2025");
  EXPECT_EQ(textes(e, "messageFrais"), (QStringList{"Session expirée."}));
  EXPECT_TRUE(textes(e, "libelleFrais").isEmpty());
  capturer("enfant_frais_erreur");
  // The scripted error served one request. This reload gets the seeded rows of 2024-2025, where 90
  // due and 90 paid leave one settled fee and no pay button.
  lancerTache(e->_loadSituation(), "essai");
  ASSERT_TRUE(attendreQue([&] { return !e->chargementSituation(); }));
  epuiserEvenements();
  EXPECT_EQ(textes(e, "libelleFrais"), (QStringList{"Minerval"}));
  EXPECT_EQ(textes(e, "puceFrais"), (QStringList{"Réglé"}));
  EXPECT_TRUE(e->findChildren<QPushButton*>("payerFrais").isEmpty());
}

TEST_F(Enfant, PresencesSurUnePeriodeChoisie) {
  ParentEnfantScreen* e = ouvrir();
  ASSERT_TRUE(e);
  // Opened on 15 March: the range is the first of the month to today.
  EXPECT_EQ(e->debut(), QDate(2025, 3, 1));
  EXPECT_EQ(e->fin(), QDate(2025, 3, 15));
  e->onglets()->setCurrentIndex(1);
  // The picker is started as a task because it waits for the dialog's result; the test goes on and
  // plays the user meanwhile.
  lancerTache(e->_pickRange(), "essai");
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("selecteurPeriode")) != nullptr; }));
  auto* cal = d->findChild<QCalendarWidget*>("calendrier");
  EXPECT_EQ(cal->minimumDate(), QDate(2020, 1, 1));
  EXPECT_EQ(cal->maximumDate(), QDate(2025, 3, 15));
  // The first click sets the start of the range and the second its end; nothing is requested until
  // the OK button.
  Q_EMIT cal->clicked(QDate(2025, 3, 3));
  Q_EMIT cal->clicked(QDate(2025, 3, 10));
  d->findChild<QPushButton*>("okDate")->click();
  // The opening sent the first presence request, so the new range makes the second. The loading
  // flag alone could be read as down before that request has started.
  ASSERT_TRUE(
      attendreQue([&] { return actions("get_presences_enfant").size() == 2 && !e->chargementPresences(); }));
  epuiserEvenements();
  const RequeteHttp r = actions("get_presences_enfant").last();
  EXPECT_EQ(noms(r),
            (QStringList{"action", "telephone", "token", "idm", "matricule", "date_debut", "date_fin"}));
  EXPECT_EQ(r.valeur("date_debut"), "2025-03-03");
  EXPECT_EQ(r.valeur("date_fin"), "2025-03-10");
  EXPECT_TRUE(enfant<QPushButton>(e, "bandePeriode")->text().contains("Du 03/03/2025 au 10/03/2025"));
  EXPECT_EQ(textes(e, "datePresence"), (QStringList{"2025-03-03", "2025-03-04", "2025-03-05"}));
  // "OUI" is no early departure; a reason "no" is not shown.
  EXPECT_EQ(textes(e, "sortiePrematuree"), (QStringList{"Retour prématuré"}));
  // An empty arrival time is shown as a dash, and the same row of 5 March carries the single
  // absence icon.
  EXPECT_EQ(textes(e, "heuresPresence").last(), "Arrivée —   •   Sortie 10:00");
  EXPECT_EQ(e->findChildren<QLabel*>("iconeAbsent").size(), 1);
  // Present on 3 and 4 March, absent on the 5th, one early departure on the 4th.
  EXPECT_EQ(textes(e, "joursPresents"), (QStringList{"2"}));
  EXPECT_EQ(textes(e, "sortiesPrematurees"), (QStringList{"1"}));
  // Widgets given to deleteLater() wait for a DeferredDelete event. Sending these now removes the
  // replaced rows before the picture is taken.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  capturer("enfant_presences");

  // A success without `resume` gives 0 and 0; a failure hides the tiles and keeps the band.
  repondre(kApiParent, R"({"status":"success","data":[]})");
  lancerTache(e->_loadPresences(), "essai");
  ASSERT_TRUE(attendreQue([&] { return !e->chargementPresences(); }));
  epuiserEvenements();
  EXPECT_EQ(textes(e, "joursPresents"), (QStringList{"0"}));
  EXPECT_EQ(textes(e, "aucunePresence"), (QStringList{"Aucune présence sur cette période."}));
  // A body that is not JSON is reported like a lost connection.
  repondre(kApiParent, "pas du json");
  lancerTache(e->_loadPresences(), "essai");
  ASSERT_TRUE(attendreQue([&] { return !e->chargementPresences(); }));
  epuiserEvenements();
  EXPECT_EQ(textes(e, "messagePresences"), (QStringList{"Connexion impossible."}));
  EXPECT_TRUE(textes(e, "joursPresents").isEmpty());
  // isVisibleTo() asks whether the band would show if the screen did, so the result does not
  // depend on the window itself being on display.
  EXPECT_TRUE(enfant<QPushButton>(e, "bandePeriode")->isVisibleTo(e));
  // The fees tab never noticed.
  EXPECT_EQ(e->messageSituation(), "");
}

TEST_F(Enfant, CarteAvecLeQrDuMatricule) {
  ParentEnfantScreen* e = ouvrir();
  ASSERT_TRUE(e);
  e->onglets()->setCurrentIndex(2);
  epuiserEvenements();
  EXPECT_EQ(textes(e, "classeCarte"), (QStringList{"Classe C1 • Section S1"}));
  EXPECT_EQ(textes(e, "matriculeCarte"), (QStringList{"Matricule : A001"}));
  QWidget* qr = enfant<QWidget>(e, "qrMatricule");
  ASSERT_TRUE(qr);
  // The image has twice the widget's pixels and a pixel ratio of 2, so the code fills it at double
  // resolution and is easier to decode. The white fill comes first to give the code a light
  // background.
  QImage image(qr->size() * 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setDevicePixelRatio(2);
  qr->render(&image);
  EXPECT_EQ(lireCode(image), "A001");
  capturer("enfant_carte");
}

TEST_F(Enfant, PayerDepuisUneCarteOuLaListeDesFraisPayables) {
  ParentEnfantScreen* e = ouvrir();
  ASSERT_TRUE(e);
  // The first button is Minerval's, the first fee with a balance.
  e->findChildren<QPushButton*>("payerFrais").first()->click();
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("feuillePaiementFrais")) != nullptr; }));
  auto* f = qobject_cast<FeuillePaiementFrais*>(d);
  // The sheet loads its own balance; the figures below are read once that answer is in.
  ASSERT_TRUE(attendreQue([&] { return f->suivi()->soldeCharge(); }));
  epuiserEvenements();
  EXPECT_EQ(f->suivi()->frais().code, "MIN");
  EXPECT_EQ(f->suivi()->frais().idSuc, "1");
  EXPECT_EQ(textes(f, "resteFeuille"), (QStringList{"Reste à payer : 130.00 USD"}));
  EXPECT_EQ(textes(f, "pleinFeuille"), (QStringList{"Plein 200.00 USD  •  10 %"}));
  EXPECT_EQ(enfant<QLineEdit>(f, "montant")->text(), "130.00");
  EXPECT_EQ(enfant<QComboBox>(f, "anneeFeuille")->currentText(), "2025-2026");
  capturer("feuille_paiement_pret", f);
  // With no paying number the click is refused on the spot and the sheet stays open with the
  // reason.
  enfant<QLineEdit>(f, "payeur")->clear();
  enfant<QPushButton>(f, "principal")->click();
  epuiserEvenements();
  EXPECT_EQ(textes(f, "statut"), (QStringList{"Veuillez saisir le numéro qui paie."}));
  capturer("feuille_paiement_refus", f);
  enfant<QPushButton>(f, "fermerFeuille")->click();
  // Sheets are looked up by name, so this one must be gone before the next search, which could
  // otherwise find it again.
  ASSERT_TRUE(attendreQue([] { return dialogue("feuillePaiementFrais") == nullptr; }));

  // The list of payable fees, then the sheet of the one chosen.
  enfant<QPushButton>(e, "payerUnFrais")->click();
  QDialog* choix = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (choix = dialogue("choixFrais")) != nullptr; }));
  epuiserEvenements();
  const auto lignes = choix->findChildren<QPushButton*>("ligneChoixFrais");
  // The settled Transport is left out, which puts Uniforme at index 1.
  ASSERT_EQ(lignes.size(), 2);
  EXPECT_EQ(lignes[1]->text(), "🧾  Uniforme\n      Montant : 15000.00 FC");
  capturer("choix_frais", choix);
  lignes[1]->click();
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("feuillePaiementFrais")) != nullptr; }));
  f = qobject_cast<FeuillePaiementFrais*>(d);
  // The label uses the gateway's code CDF, while the fee keeps the school's own "FC".
  EXPECT_EQ(textes(f, "libelleMontant"), (QStringList{"Montant à payer (CDF)"}));
  EXPECT_EQ(f->suivi()->frais().devise, "FC");
  EXPECT_DOUBLE_EQ(f->suivi()->frais().montant, 15000);
  enfant<QPushButton>(f, "fermerFeuille")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("feuillePaiementFrais") == nullptr; }));

  // The closed sheet's balance request must not take the answer meant for the list.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Only the list gets the empty answer: another request of the portal meanwhile keeps its own.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.champ(QStringLiteral("action")) != QStringLiteral("list_frais_payables")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{}}});
  });
  enfant<QPushButton>(e, "payerUnFrais")->click();
  ASSERT_TRUE(attendreQue([] {
    return BarreMessage::dernier() == "Aucun frais disponible pour le paiement.";
  })) << BarreMessage::dernier().toStdString()
      << actions("list_frais_payables").size();
  // An empty list leads to the message bar and opens no dialog.
  EXPECT_EQ(dialogue("choixFrais"), nullptr);
}

TEST_F(Enfant, SansNomNiPhoto) {
  QVariantMap e = enfantA001();
  e.remove("nom_complet");
  ParentEnfantScreen* s = ouvrir(e);
  ASSERT_TRUE(s);
  // The fallback name serves both the screen's data and the title bar.
  EXPECT_EQ(s->_nom(), "Apprenant");
  EXPECT_EQ(enfant<QLabel>(nav.get(), "titreEcran")->text(), "Apprenant");
}
}  // namespace

namespace {
// The card's photo: the picture the server has, else the name's initial (missing or slow picture).
TEST_F(Enfant, PhotoDeLaCarteSelonLaReponse) {
  QDir(serveurEssai().dossier()).mkpath("images_apprenants");
  QImage rouge(40, 40, QImage::Format_RGB32);
  rouge.fill(QColor(200, 0, 0));
  // The file is written before the screen opens, since the screen asks for the picture by itself.
  ASSERT_TRUE(rouge.save(QDir(serveurEssai().dossier()).filePath("images_apprenants/A001.png")));
  // Brings the card tab forward and samples one pixel of the photo. A missing widget gives an
  // invalid colour, which matches neither expected value.
  auto couleurPhoto = [&](ParentEnfantScreen* e) {
    e->onglets()->setCurrentIndex(2);
    epuiserEvenements();
    QWidget* photo = enfant<QWidget>(e, "photoCarte");
    return photo ? photo->grab().toImage().pixelColor(46, 12) : QColor();
  };
  QVariantMap avec = enfantA001();
  avec.insert("photo_url", serveurEssai().adresse() + "/meruva/images_apprenants/A001.png");
  ParentEnfantScreen* e = ouvrir(avec);
  ASSERT_TRUE(e);
  // ouvrir() does not wait for the picture, so the colour is polled until the red one has arrived.
  EXPECT_TRUE(attendreQue([&] { return couleurPhoto(e) == QColor(200, 0, 0); }));
  nav->back();

  QVariantMap absente = enfantA001();
  absente.insert("photo_url", serveurEssai().adresse() + "/meruva/images_apprenants/B404.png");
  e = ouvrir(absente);
  ASSERT_TRUE(e);
  // The fallback colour could also show while a picture is still on its way. Waiting for the
  // requests to end proves that it stays after the missing file's answer.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  EXPECT_EQ(couleurPhoto(e), QColor(0xE8, 0xEE, 0xFB));
}
}  // namespace
