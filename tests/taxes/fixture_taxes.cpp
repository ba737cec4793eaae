#include "fixture_taxes.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/connexion_sqlite.h"
#include "documents/scanner_screen.h"
#include "support/ecran_essai.h"
#include "ui/barre_titre.h"

// Waits for the callback the page was opened with and returns its result, or false when there was
// none. The page is left only on success and only if it still exists: `page` turns null once the
// widget is destroyed.
bool PaiementMobileEnregistre::confirmer(double montant, const QString& devise) {
  const ActionPaiementMobile action = args.value("onFinalize").value<ActionPaiementMobile>();
  if (!action) return false;
  const bool fait = attendre(action(montant, devise));
  if (fait && page) Navigateur::de(page)->back();
  return fait;
}

void FixtureTaxes::SetUp() {
  TestServeurEssai::SetUp();
  ouvrirBasePrete();
  raccorderTaxes();
  mobile = {};
  Pages::enregistrer("PaiementMobileAbonne", [](const QVariantMap& args) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->addWidget(barreTitre(w, "Paiement " + args.value("modePaiement").toString()));
    l->addStretch(1);
    mobile.args = args;
    mobile.page = w;
    return w;
  });
  Pages::enregistrer("ScannerScreen", [](const QVariantMap&) { return new ScannerScreen; });
  reglerPreferences({"idm=M1", "idsuc=S1", "role=Admin", "email=agent@taxes.cd", "nom=Kasongo",
                     "entreprise=Mairie de Kolwezi", "nomsuccursale=Commune de Dilala",
                     "adresse=Av. de la Mairie 1", "telephone=0990001122", "auto_sync_active=non",
                     "internet_only=non"});
  horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7)));
  theme::appliquer(false);
  impression.emplace(QDir(dossier()).filePath("docs"), "Ticket 58", partages);
  spool = impression->spool;
  _nav = ouvrirNavigateur(430, 820);
}

void FixtureTaxes::TearDown() {
  fermerDialogues();
  delete _nav;
  Pages::retirer("PaiementMobileAbonne");
  Pages::retirer("ScannerScreen");
  mobile = {};
  impression.reset();
  horloge::reinitialiser();
  TestServeurEssai::TearDown();
}

void FixtureTaxes::setEnLigne(bool oui) {
  PreferencesStore::instance().setString("internet_only", oui ? "oui" : "non");
}

// Hidden dialogs are passed over, so one that is closed but not yet deleted does not count.
QDialog* FixtureTaxes::dialogue(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) return d;
  return nullptr;
}

void FixtureTaxes::capturer(QWidget* w, const QString& nom) {
  capturerDessusDeuxThemes(w, QStringLiteral("taxes_") + nom, 150, false, false);
}

QByteArray FixtureTaxes::pdfDuTravail(int n) const { return spool->pdf(n); }

void FixtureTaxes::semer(const QString& table, Row r) {
  // The default matches the "idm" preference set in SetUp.
  if (!r.contains("idm")) r.insert("idm", "M1");
  DatabaseService::instance().insert(table, r);
}

Rows FixtureTaxes::lignes(const QString& sql) { return DatabaseService::instance().rawQuery(sql); }

Rows FixtureTaxes::operationsServeur() {
  Rows r;
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    // A payment written online is a pushed row.
    r = b.rawQuery("SELECT * FROM auto_sync_lignes WHERE tbl = 'operations_paiement_taxes' ORDER BY rowid");
  });
  return r;
}
