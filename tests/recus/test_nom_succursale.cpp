// The branch name a user meets on screens and on documents, from the account server's answers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>

#include "auth/connexion_service.h"
#include "auth/inscription.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/transmission_recu.h"
#include "impression/aide_pdf.h"
#include "recus/historique_facture_screen.h"
#include "recus/recu_thermique.h"
#include "serveur_essai/endpoint_inscription.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"

namespace nomSuccursaleTest {

namespace {
// Pipes the PDF through `pdftotext`, the two dashes standing for standard input and output. The
// write channel must be closed, as the tool waits for the end of its input. `-layout` keeps a
// label and its value on one line, which the search in `nomsMontres` relies on.
QString texteRecu(const QByteArray& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", "-", "-"});
  p.write(pdf);
  p.closeWriteChannel();
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

// Compares the branch name at the two places a user reads it, the invoices screen and the printed
// receipt. Both are produced from the same stored preferences, so a test changes those, directly
// or through the server, and calls `nomsMontres` again.
class NomSuccursale : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A skip here leaves SetUp at once and the test body does not run, but gtest still calls
    // TearDown.
    if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext manquant";
    ouvrirBasePrete();
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 3)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }

  // The invoices screen's branch line and the receipt's branch line.
  std::pair<QString, QString> nomsMontres(const QString& capture = {}) {
    // Read from the preferences, not fixed, because the account comes from the sign-up. An account
    // must therefore be stored before this is called.
    const QString idm = PreferencesStore::instance().texte("idm");
    const QString idsuc = PreferencesStore::instance().texte("idsuc");
    // A new number at each call, F1 then F2 and so on, so that a receipt carries only the sale
    // inserted just below.
    const QString facture = QStringLiteral("F%1").arg(++_factures);
    {
      const proprietaires::PorteeEssai essai;
      semis(DatabaseService::instance())
          .insert("ventes", {{"facture", facture},
                             {"idm", idm},
                             {"id_suc", idsuc},
                             {"status", "0"},
                             {"produit", "Riz"},
                             {"qte", 1},
                             {"pv", 10},
                             {"tot_pv", 10},
                             {"devise", "USD"},
                             {"date_operation", "2026-12-17"}});
    }
    TransmissionRecu h;
    h.facture = facture;
    h.modepai = "Cash";
    // The generator is not given the invoice number, so the details of the receipt have to be
    // written before it runs.
    h.ecrire();
    const QByteArray pdf = attendre(RecuThermique::genererPdf10({}));
    if (!capture.isEmpty()) capturerPagePdf(pdf, capture + QStringLiteral("_recu"), 2.0);
    const QString recu = texteRecu(pdf);
    // Takes the rest of the line up to its last visible character, so a name of several words such
    // as "Limete Kingabwa" comes out whole.
    const QRegularExpression ligne("Succursale : ([^\\n]*\\S)");
    const auto m = ligne.match(recu);

    Navigateur nav;
    nav.resize(900, 640);
    nav.show();
    auto* ecran = new HistoriqueFactureScreen;
    nav.push(ecran);
    epuiserEvenements();
    if (!capture.isEmpty()) capturerDeuxThemes(&nav, capture);
    // Without a branch line, the whole receipt text is returned: the comparison then fails and
    // prints what the receipt did contain.
    return {ecran->findChild<QLabel*>("sousTitre")->text(), m.hasMatch() ? m.captured(1).trimmed() : recu};
  }

  int _factures = 0;
};

// Follows one account through sign-up, a rename on the server, a new sign-in, and then a lost
// name.
TEST_F(NomSuccursale, InscriptionParCodeConnexionEtPreferenceVide) {
  // A sign-up confirmed by the e-mailed code stores the branch the server gave.
  inscription_essai::exigerCode(serveurEssai(), true);
  inscription::Saisie s;
  s.nom = "Amani Kasongo";
  s.entreprise = "Pharmacie Amani";
  s.adresse = "Av. Lumumba 12";
  s.email = "amani@exemple.cd";
  s.motDePasse = "Secret+1";
  s.devise = "USD";
  s.secteur = "PHARMACIE";
  s.telephone = "243812345678";
  s.telephoneValide = true;
  const inscription::Resultat demande = attendre(inscription::envoyer(s));
  ASSERT_EQ(demande.issue, inscription::Issue::CodeRequis) << demande.message.toStdString();
  const QString code = inscription_essai::codeEnAttente(serveurEssai(), s.email).value_or("");
  const ReponseServeur verifie = attendre(ServeurClient::instance().postFormulaire(
      "/meruva/mob/api_inscription_otp.php",
      {{"action", "verifier"}, {"ref", demande.reponse.value("ref").toString()}, {"code", code}}, 5000));
  const inscription::Resultat compte = inscription::lireReponse(verifie);
  ASSERT_EQ(compte.issue, inscription::Issue::Acceptee) << compte.message.toStdString();
  attendre(inscription::enregistrerCompte(compte.reponse, false));
  // "Principale" appears nowhere in the form above, so it can only have come from the server's
  // answer.
  EXPECT_EQ(nomsMontres(), std::make_pair(QString("Principale"), QString("Principale")));

  // The branch renamed on the account: the next sign-in brings the new name to both.
  serveurEssai().avecBase(
      [](ConnexionSqlite& b) { b.execute("UPDATE succursales SET nomsuccursale = 'Limete Kingabwa'"); });
  // Blanks the stored name, so that the new one can only be brought by the sign-in.
  PreferencesStore::instance().setString("nomsuccursale", "");
  RetoursConnexion r;
  int reussites = 0;
  r.chargement = [](bool) {};
  r.barre = [](const QString&, int) {};
  r.toast = [](const QString&) {};
  r.reussite = [&] { ++reussites; };
  attendre(ConnexionService::connecterEtAttendre(s.email, s.motDePasse, VarianteLogin::Portrait, r));
  // Stops here if the sign-in did not succeed exactly once, since the names below would then prove
  // nothing about it.
  ASSERT_EQ(reussites, 1);
  EXPECT_EQ(nomsMontres("recus_nom_succursale"),
            std::make_pair(QString("Limete Kingabwa"), QString("Limete Kingabwa")));

  // No name known (blank, or the "null" a missing answer field leaves): one fallback everywhere.
  for (const char* vide : {"", "  ", "null"}) {
    SCOPED_TRACE(vide);
    // Written straight to the preferences with no sign-in after it, so nothing fills the name in
    // again before it is shown.
    PreferencesStore::instance().setString("nomsuccursale", vide);
    EXPECT_EQ(nomsMontres(), std::make_pair(QString("Ma succursale"), QString("Ma succursale")));
  }
}

}  // namespace nomSuccursaleTest
