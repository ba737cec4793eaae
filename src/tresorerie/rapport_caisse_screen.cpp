#include "tresorerie/rapport_caisse_screen.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/autorisations.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "tableur/export_excel_ecran.h"
#include "tresorerie/rapport_caisse_pdf.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/icone_theme.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"

namespace {

// The PDF and the sheet list the same operations; only the way an amount is written differs.
QList<QStringList> lignesOperations(const DonneesRapportCaisse& d, QString (*montant)(double)) {
  QList<QList<double>> soldes;
  for (const QString& c : d.devises) soldes << RapportCaisseScreenState::soldesCourants(d.lignes, c);
  QList<QStringList> lignes;
  for (int i = 0; i < d.lignes.size(); ++i) {
    const Row& l = d.lignes[i];
    QStringList cells{QString::number(i + 1), l.value(QStringLiteral("date_operation")).toString(),
                      l.value(QStringLiteral("libelle")).toString(),
                      l.value(QStringLiteral("client")).toString()};
    for (int k = 0; k < d.devises.size(); ++k) {
      const QString& c = d.devises[k];
      cells << montant(l.value(QStringLiteral("entree_") + c).toDouble())
            << montant(l.value(QStringLiteral("sortie_") + c).toDouble()) << montant(soldes[k][i]);
    }
    lignes << cells;
  }
  return lignes;
}

QIcon iconeCadenasCaisse() {
  return iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        const double w = t.width(), h = t.height();
        p.setPen(QPen(c, w * 0.1));
        p.drawArc(QRectF(w * 0.3, h * 0.12, w * 0.4, h * 0.5), 0, 180 * 16);
        p.fillRect(QRectF(w * 0.22, h * 0.42, w * 0.56, h * 0.45), c);
      },
      [] { return QColor(0x75, 0x75, 0x75); });
}

}  // namespace

RapportCaisseScreen::RapportCaisseScreen(QWidget* parent) : EcranRapportCaisse(parent) {
  setObjectName(QStringLiteral("RapportCaisseScreen"));
  auto versTableauDeBord = [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(Pages::creer(QStringLiteral("Dashboard")));
  };
  const Corps c = ouvrirCorps(QStringLiteral("retourRapportCaisse"), versTableauDeBord);
  _champSuccursale = filtre(c, QStringLiteral("Succursale"), QStringLiteral("champSuccursale"),
                            QStyle::SP_ArrowDown, [this] {
                              if (_etat._isAdmin())
                                lancerTache(_chooseSuccursale(), QStringLiteral("succursale"));
                            });
  _champCompte = filtre(c, QStringLiteral("Compte de Trésorerie"), QStringLiteral("champCompte"),
                        QStyle::SP_DirIcon, [this] { _showPaymentModeModal(); });
  _champCompte->setPlaceholderText(QStringLiteral("Sélectionnez le compte"));
  _pdf = filtreUtilisateurEtPdf<QPushButton>(c, [this] { _showUserSelectionDialog(_etat.utilisateurs); });
  _excel = bouton::simple(QStringLiteral("Exporter en Excel"), c.widget, "secondaire",
                          QStringLiteral("exporterExcel"));
  _excel->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
  _excel->setMinimumHeight(48);
  c.col->addWidget(_excel);
  fermerCorps(c);

  connect(_pdf, &QPushButton::clicked, this,
          [this] { lancerTache(_generateAndShowPdf(), QStringLiteral("rapport PDF")); });
  connect(_excel, &QPushButton::clicked, this,
          [this] { lancerTache(_generateAndShowExcel(), QStringLiteral("rapport Excel")); });
  clavier::premierFocus(this, _champDebut);
  clavier::actionPrincipale(this, _pdf);
  clavier::retour(this, versTableauDeBord);
  majSuccursale();
  lancerTache(chargement(), QStringLiteral("rapport de trésorerie"));
  // The account picker offers what the other devices add or remove.
  suiviReception::suivre(this, {QStringLiteral("compte_tresorerie")},
                         [this] { return _etat.chargerModesPaiement(); });
}

QCoro::Task<> RapportCaisseScreen::chargement() {
  QPointer<RapportCaisseScreen> self(this);
  RapportCaisseScreenState* etat = &_etat;
  co_await etat->_loadSettings();
  if (!self) co_return;
  _champCompte->setText(_etat.compte);
  majSuccursale();
}

void RapportCaisseScreen::majSuccursale() {
  _champSuccursale->setText(_etat.succursale.isEmpty() ? QString::fromUtf8(succursales::kToutes)
                                                       : _etat.nomSuccursale);
  const auto actions = _champSuccursale->actions();
  if (!actions.isEmpty())
    actions.first()->setIcon(_etat._isAdmin() ? style()->standardIcon(QStyle::SP_ArrowDown)
                                              : iconeCadenasCaisse());
}

void RapportCaisseScreen::choisirCompte(const QString& compte) {
  _etat.compte = compte;
  _champCompte->setText(compte);
}

QCoro::Task<> RapportCaisseScreen::_chooseSuccursale() {
  QPointer<RapportCaisseScreen> self(this);
  const auto choix =
      co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _etat.idm, _etat.enLigne());
  if (!self || !choix) co_return;
  _etat.succursale = choix->id;
  _etat.nomSuccursale = choix->nom;
  majSuccursale();
}

void RapportCaisseScreen::_showPaymentModeModal() {
  choisirCompteDansListe(_etat.comptes, QStringLiteral("compte"),
                         [this](const QString& compte) { choisirCompte(compte); });
}

void RapportCaisseScreen::setOccupe(bool oui) {
  _occupe = oui;
  _pdf->setEnabled(!oui);
  _excel->setEnabled(!oui);
  _pdf->setText(oui ? QStringLiteral("Veuillez patienter...") : QStringLiteral("Générer le Rapport PDF"));
}

QCoro::Task<RapportCaisseScreen::Rapport> RapportCaisseScreen::rassembler() {
  const QString user = _champUtilisateur->text();
  Rapport r;
  r.caissier = _etat.nomCaissier(user);
  r.donnees = co_await _etat._loadReportData(_champDebut->text(), _champFin->text(), user, _etat.compte,
                                             user == QLatin1String("Tous"));
  RapportCaisseScreenState::insererSoldeInitial(r.donnees.lignes, r.donnees.devises,
                                                r.donnees.soldesInitiaux);
  r.totaux = RapportCaisseScreenState::_calculateTotals(r.donnees.lignes, r.donnees.devises);
  co_return r;
}

QByteArray RapportCaisseScreen::pdf(const Rapport& r, int* pages) const {
  pdfCaisse::Entete e =
      entetePdf(_champDebut->text() + QStringLiteral(" - ") + _champFin->text(), r.caissier);
  e.lignes << QStringLiteral("Succursale: ") + (_etat.succursale.isEmpty()
                                                    ? QString::fromUtf8(succursales::kToutes)
                                                    : _etat.nomSuccursale);
  if (!_etat.compte.isEmpty() && _etat.compte != QLatin1String("Tous"))
    e.lignes << QStringLiteral("Compte : ") + _etat.compte;

  QList<pdfCaisse::Colonne> colonnes{{QStringLiteral("N°"), 30, 0},
                                     {QStringLiteral("Date"), 70, 0},
                                     {QStringLiteral("Libellé"), 0, 2},
                                     {QStringLiteral("Client/Bénéficiaire"), 0, 2}};
  QStringList entetes{QStringLiteral("N°"), QStringLiteral("Date"), QStringLiteral("Libellé"),
                      QStringLiteral("Client/Bénéficiaire")};
  colonnesDevises(r.donnees.devises, colonnes, entetes);
  QList<QStringList> lignes{entetes};
  lignes << lignesOperations(r.donnees, [](double v) { return montants::formatFr(v); });
  QStringList totaux{QStringLiteral("TOTAUX"), {}, {}, {}};
  totauxDevises(r.donnees.devises, r.totaux, totaux);
  lignes << totaux;
  return pdfCaisse::produire(e, colonnes, lignes, pages);
}

LignesTableur RapportCaisseScreen::lignesClasseur(const Rapport& r) const {
  const int w = 4 + 3 * int(r.donnees.devises.size());
  auto ligneLibre = [w](const QString& t) {
    QStringList l(w);
    l[0] = t;
    return l;
  };
  LignesTableur rows;
  rows << ligneLibre(
              PreferencesStore::instance().texte(QStringLiteral("entreprise"), QStringLiteral("Entreprise")))
       << ligneLibre(QStringLiteral("Rapport de trésorerie"))
       << ligneLibre(QStringLiteral("Période : ") + _champDebut->text() + QStringLiteral(" au ") +
                     _champFin->text())
       << ligneLibre(QStringLiteral("Caissier : ") + r.caissier)
       << ligneLibre(QStringLiteral("Succursale : ") + (_etat.succursale.isEmpty()
                                                            ? QString::fromUtf8(succursales::kToutes)
                                                            : _etat.nomSuccursale));
  if (!_etat.compte.isEmpty() && _etat.compte != QLatin1String("Tous"))
    rows << ligneLibre(QStringLiteral("Compte : ") + _etat.compte);
  rows << QStringList(w);
  QStringList entetes{QStringLiteral("N°"), QStringLiteral("Date"), QStringLiteral("Libellé"),
                      QStringLiteral("Client/Bénéficiaire")};
  for (const QString& c : r.donnees.devises)
    entetes << QStringLiteral("Entrée ") + c << QStringLiteral("Sortie ") + c << QStringLiteral("Solde ") + c;
  rows << entetes;
  rows << lignesOperations(r.donnees, [](double v) { return montants::formatFixe(v); });
  QStringList totaux{QStringLiteral("TOTAUX"), {}, {}, {}};
  for (const QString& c : r.donnees.devises) {
    const TotauxCaisseDevise t = r.totaux.value(c);
    totaux << montants::formatFixe(t.entree) << montants::formatFixe(t.sortie)
           << montants::formatFixe(t.solde);
  }
  rows << totaux;
  return rows;
}

QCoro::Task<> RapportCaisseScreen::exporter(std::function<QCoro::Task<>(const Rapport&)> produire,
                                            bool journaliser) {
  if (criteresManquants() || _occupe) co_return;
  QPointer<RapportCaisseScreen> self(this);
  setOccupe(true);
  try {
    const Rapport r = co_await rassembler();
    if (!self) co_return;
    co_await produire(r);
  } catch (const std::exception& e) {
    if (journaliser) qWarning().noquote() << QStringLiteral("Erreur génération rapport: ") + texteErreur(e);
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  if (self) setOccupe(false);
}

QCoro::Task<> RapportCaisseScreen::_generateAndShowPdf() {
  return exporter(
      [this](const Rapport& r) -> QCoro::Task<> {
        const QString fichier = ecrirePdf(pdf(r));
        co_await _showPdfOptionsDialog(fichier,
                                       _champDebut->text() + QStringLiteral(" - ") + _champFin->text());
      },
      true);
}

QCoro::Task<> RapportCaisseScreen::_savePdfToAppDirectory(QString fichier) {
  QPointer<RapportCaisseScreen> self(this);
  const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
  if (!self) co_return;
  if (!accordee) {
    Avis::erreur(QStringLiteral("Permission de stockage refusée"), 4000, window());
    co_return;
  }
  try {
    afficherPdf(copierDansDocuments(fichier));
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur lors de la sauvegarde: ") + texteErreur(e), 4000, window());
  }
}

QCoro::Task<> RapportCaisseScreen::_generateAndShowExcel() {
  return exporter(
      [this](const Rapport& r) -> QCoro::Task<> {
        co_await ExportExcelEcran::exporter(this, lignesClasseur(r),
                                            QStringLiteral("rapport_tresorerie_") + _champDebut->text() +
                                                QStringLiteral("_") + _champFin->text(),
                                            QStringLiteral("Trésorerie"));
      },
      false);
}
