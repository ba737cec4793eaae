#include "tresorerie/rapport_caisse_screen.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "succursales/succursale_picker.h"
#include "tableur/export_excel_service.h"
#include "tresorerie/dialogues_caisse.h"
#include "tresorerie/elements_tresorerie.h"
#include "tresorerie/rapport_caisse_pdf.h"
#include "ui/avis.h"
#include "ui/clavier.h"
#include "ui/icone_theme.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {

constexpr auto kManqueCaisse = "Veuillez sélectionner les dates et un utilisateur";
constexpr auto kFinAvantDebutCaisse = "La date de fin ne peut pas être avant la date de début";

// A read-only field that runs its action when clicked anywhere.

QString deuxDecimalesCaisse(double v) { return QString::number(v, 'f', 2); }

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

RapportCaisseScreen::RapportCaisseScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RapportCaisseScreen"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);

  auto versTableauDeBord = [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(Pages::creer(QStringLiteral("Dashboard")));
  };
  auto* barre =
      elementsTreso::barreRapportCaisse(this, QStringLiteral("retourRapportCaisse"), versTableauDeBord);
  racine->addWidget(barre);

  auto* zone = new QScrollArea(this);
  zone->setWidgetResizable(true);
  zone->setFrameShape(QFrame::NoFrame);
  auto* corps = new QWidget(zone);
  auto* col = new QVBoxLayout(corps);
  col->setContentsMargins(24, 20, 24, 20);
  col->setSpacing(8);
  auto champ = [&](const QString& libelle, const QString& nom, QStyle::StandardPixmap icone,
                   std::function<void()> action) {
    return elementsTreso::champCliquable(col, corps, libelle, nom, style()->standardIcon(icone),
                                         std::move(action));
  };
  auto* debut =
      champ(QStringLiteral("Date de début"), QStringLiteral("champDebut"), QStyle::SP_FileDialogDetailedView,
            [this] { lancerTache(_selectDateDebut(), QStringLiteral("date de début")); });
  auto* fin =
      champ(QStringLiteral("Date de fin"), QStringLiteral("champFin"), QStyle::SP_FileDialogDetailedView,
            [this] { lancerTache(_selectDateFin(), QStringLiteral("date de fin")); });
  auto* suc =
      champ(QStringLiteral("Succursale"), QStringLiteral("champSuccursale"), QStyle::SP_ArrowDown, [this] {
        if (_etat._isAdmin()) lancerTache(_chooseSuccursale(), QStringLiteral("succursale"));
      });
  auto* cpt = champ(QStringLiteral("Compte de Trésorerie"), QStringLiteral("champCompte"), QStyle::SP_DirIcon,
                    [this] { _showPaymentModeModal(); });
  cpt->setPlaceholderText(QStringLiteral("Sélectionnez le compte"));
  auto* usr = champ(QStringLiteral("Utilisateur"), QStringLiteral("champUtilisateur"), QStyle::SP_DirHomeIcon,
                    [this] { _showUserSelectionDialog(); });
  _champDebut = debut;
  _champFin = fin;
  _champSuccursale = suc;
  _champCompte = cpt;
  _champUtilisateur = usr;

  col->addSpacing(12);
  _pdf = new QPushButton(QStringLiteral("Générer le Rapport PDF"), corps);
  _pdf->setObjectName(QStringLiteral("genererPdf"));
  _pdf->setProperty("role", "primaire");
  _pdf->setMinimumHeight(48);
  col->addWidget(_pdf);
  _excel = new QPushButton(QStringLiteral("Exporter en Excel"), corps);
  _excel->setObjectName(QStringLiteral("exporterExcel"));
  _excel->setProperty("role", "secondaire");
  _excel->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
  _excel->setMinimumHeight(48);
  col->addWidget(_excel);
  col->addStretch();
  zone->setWidget(corps);
  racine->addWidget(zone, 1);

  connect(_pdf, &QPushButton::clicked, this,
          [this] { lancerTache(_generateAndShowPdf(), QStringLiteral("rapport PDF")); });
  connect(_excel, &QPushButton::clicked, this,
          [this] { lancerTache(_generateAndShowExcel(), QStringLiteral("rapport Excel")); });
  clavier::premierFocus(this, debut);
  clavier::actionPrincipale(this, _pdf);
  clavier::retour(this, versTableauDeBord);
  majSuccursale();
  lancerTache(chargement(), QStringLiteral("rapport de trésorerie"));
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

void RapportCaisseScreen::choisirDebut(QDate jour) {
  _debut = jour;
  _champDebut->setText(jour.toString(QStringLiteral("yyyy-MM-dd")));
  if (_fin && *_fin < jour) {
    Avis::erreur(QString::fromUtf8(kFinAvantDebutCaisse), 4000, window());
    _fin.reset();
    _champFin->clear();
  }
}

bool RapportCaisseScreen::choisirFin(QDate jour) {
  if (_debut && jour < *_debut) {
    Avis::erreur(QString::fromUtf8(kFinAvantDebutCaisse), 4000, window());
    return false;
  }
  _fin = jour;
  _champFin->setText(jour.toString(QStringLiteral("yyyy-MM-dd")));
  return true;
}

void RapportCaisseScreen::choisirCompte(const QString& compte) {
  _etat.compte = compte;
  _champCompte->setText(compte);
}

void RapportCaisseScreen::choisirUtilisateur(const QString& email) { _champUtilisateur->setText(email); }

QCoro::Task<> RapportCaisseScreen::_selectDateDebut() {
  QPointer<RapportCaisseScreen> self(this);
  const auto jour = co_await dialoguesCaisse::choisirDate(this, QStringLiteral("Date de début"),
                                                          _debut.value_or(QDate::currentDate()),
                                                          QDate(2000, 1, 1), QDate(2101, 1, 1));
  if (self && jour) choisirDebut(*jour);
}

QCoro::Task<> RapportCaisseScreen::_selectDateFin() {
  QPointer<RapportCaisseScreen> self(this);
  const QDate min = _debut.value_or(QDate(2000, 1, 1));
  const auto jour = co_await dialoguesCaisse::choisirDate(this, QStringLiteral("Date de fin"),
                                                          _fin.value_or(min), min, QDate(2101, 1, 1));
  if (self && jour) choisirFin(*jour);
}

QCoro::Task<> RapportCaisseScreen::_chooseSuccursale() {
  QPointer<RapportCaisseScreen> self(this);
  const auto choix =
      co_await showSuccursalePicker(this, &DatabaseService::instance(), _etat.idm, _etat.enLigne());
  if (!self || !choix) co_return;
  _etat.succursale = choix->id;
  _etat.nomSuccursale = choix->nom;
  majSuccursale();
}

void RapportCaisseScreen::_showPaymentModeModal() {
  QPointer<RapportCaisseScreen> self(this);
  const QStringList comptes = _etat.comptes;
  lancerTache(
      [](QPointer<RapportCaisseScreen> self, QStringList comptes) -> QCoro::Task<> {
        const auto i = co_await dialoguesCaisse::choisirDansListe(
            self, QStringLiteral("dialogueComptes"), QStringLiteral("Sélectionner le compte de trésorerie"),
            comptes, true);
        if (self && i) self->choisirCompte(comptes[*i]);
      }(self, comptes),
      QStringLiteral("compte"));
}

void RapportCaisseScreen::_showUserSelectionDialog() {
  QPointer<RapportCaisseScreen> self(this);
  const Rows users = _etat.utilisateurs;
  QStringList noms;
  for (const Row& u : users)
    noms << (u.value(QStringLiteral("id")).toInt() == 0 ? QStringLiteral("Tous les utilisateurs")
                                                        : u.value(QStringLiteral("nom")).toString());
  lancerTache(
      [](QPointer<RapportCaisseScreen> self, Rows users, QStringList noms) -> QCoro::Task<> {
        const auto i = co_await dialoguesCaisse::choisirDansListe(
            self, QStringLiteral("dialogueUtilisateurs"), QStringLiteral("Sélectionner un utilisateur"), noms,
            false);
        if (!self || !i) co_return;
        const Row& u = users[*i];
        self->choisirUtilisateur(u.value(QStringLiteral("id")).toInt() == 0
                                     ? QStringLiteral("Tous")
                                     : u.value(QStringLiteral("email")).toString());
      }(self, users, noms),
      QStringLiteral("utilisateur"));
}

void RapportCaisseScreen::setOccupe(bool oui) {
  _occupe = oui;
  _pdf->setEnabled(!oui);
  _excel->setEnabled(!oui);
  _pdf->setText(oui ? QStringLiteral("Veuillez patienter...") : QStringLiteral("Générer le Rapport PDF"));
}

QString RapportCaisseScreen::cheminPdf() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
      .filePath(QStringLiteral("rapport_caisse.pdf"));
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
  auto& p = PreferencesStore::instance();
  pdfCaisse::Entete e;
  e.entreprise = p.texte(QStringLiteral("entreprise"), QStringLiteral("Entreprise"));
  e.adresse = p.texte(QStringLiteral("adresse"));
  e.telephone = p.texte(QStringLiteral("telephone"));
  e.periode = _champDebut->text() + QStringLiteral(" - ") + _champFin->text();
  e.caissier = r.caissier;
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
  for (const QString& c : r.donnees.devises)
    for (const QString& t :
         {QStringLiteral("Entrée "), QStringLiteral("Sortie "), QStringLiteral("Solde ")}) {
      colonnes.append({t + c, 0, 1.5, true});
      entetes << t + c;
    }
  QList<QStringList> lignes{entetes};
  QList<QList<double>> soldes;
  for (const QString& c : r.donnees.devises)
    soldes << RapportCaisseScreenState::soldesCourants(r.donnees.lignes, c);
  for (int i = 0; i < r.donnees.lignes.size(); ++i) {
    const Row& l = r.donnees.lignes[i];
    QStringList cells{QString::number(i + 1), l.value(QStringLiteral("date_operation")).toString(),
                      l.value(QStringLiteral("libelle")).toString(),
                      l.value(QStringLiteral("client")).toString()};
    for (int k = 0; k < r.donnees.devises.size(); ++k) {
      const QString& c = r.donnees.devises[k];
      cells << pdfCaisse::montant(l.value(QStringLiteral("entree_") + c).toDouble())
            << pdfCaisse::montant(l.value(QStringLiteral("sortie_") + c).toDouble())
            << pdfCaisse::montant(soldes[k][i]);
    }
    lignes << cells;
  }
  QStringList totaux{QStringLiteral("TOTAUX"), {}, {}, {}};
  for (const QString& c : r.donnees.devises) {
    const TotauxCaisseDevise t = r.totaux.value(c);
    totaux << pdfCaisse::montant(t.entree) << pdfCaisse::montant(t.sortie) << pdfCaisse::montant(t.solde);
  }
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
  QList<QList<double>> soldes;
  for (const QString& c : r.donnees.devises)
    soldes << RapportCaisseScreenState::soldesCourants(r.donnees.lignes, c);
  for (int i = 0; i < r.donnees.lignes.size(); ++i) {
    const Row& l = r.donnees.lignes[i];
    QStringList cells{QString::number(i + 1), l.value(QStringLiteral("date_operation")).toString(),
                      l.value(QStringLiteral("libelle")).toString(),
                      l.value(QStringLiteral("client")).toString()};
    for (int k = 0; k < r.donnees.devises.size(); ++k) {
      const QString& c = r.donnees.devises[k];
      cells << deuxDecimalesCaisse(l.value(QStringLiteral("entree_") + c).toDouble())
            << deuxDecimalesCaisse(l.value(QStringLiteral("sortie_") + c).toDouble())
            << deuxDecimalesCaisse(soldes[k][i]);
    }
    rows << cells;
  }
  QStringList totaux{QStringLiteral("TOTAUX"), {}, {}, {}};
  for (const QString& c : r.donnees.devises) {
    const TotauxCaisseDevise t = r.totaux.value(c);
    totaux << deuxDecimalesCaisse(t.entree) << deuxDecimalesCaisse(t.sortie) << deuxDecimalesCaisse(t.solde);
  }
  rows << totaux;
  return rows;
}

QCoro::Task<> RapportCaisseScreen::_generateAndShowPdf() {
  if (_champDebut->text().isEmpty() || _champFin->text().isEmpty() || _champUtilisateur->text().isEmpty()) {
    Avis::info(QString::fromUtf8(kManqueCaisse), 4000, window());
    co_return;
  }
  if (_occupe) co_return;
  QPointer<RapportCaisseScreen> self(this);
  setOccupe(true);
  try {
    const Rapport r = co_await rassembler();
    if (!self) co_return;
    const QByteArray octets = pdf(r);
    QFile f(cheminPdf());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
      throw ErreurMeruva(f.errorString());
    f.close();
    co_await _showPdfOptionsDialog(cheminPdf(),
                                   _champDebut->text() + QStringLiteral(" - ") + _champFin->text());
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur génération rapport: ") + texteErreur(e);
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  if (self) setOccupe(false);
}

QCoro::Task<> RapportCaisseScreen::_showPdfOptionsDialog(QString fichier, QString periode) {
  QPointer<RapportCaisseScreen> self(this);
  const QString choix = co_await dialoguesCaisse::optionsPdf(this);
  if (!self) co_return;
  if (choix == QLatin1String("Sauvegarder")) {
    co_await _savePdfToAppDirectory(fichier);
  } else if (choix == QLatin1String("Afficher")) {
    if (auto* nav = Navigateur::de(this))
      nav->push(Pages::creer(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), fichier}}));
  } else if (choix == QLatin1String("Partager")) {
    partage::partager({fichier, QStringLiteral("Rapport de trésorerie"),
                       QStringLiteral("Rapport de trésorerie - ") + periode});
  }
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
    const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier Quovane inaccessible"));
    const QString copie = QDir(dossier).filePath(
        QStringLiteral("rapport_caisse_") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd_HHmmss")) + QStringLiteral(".pdf"));
    QFile::remove(copie);
    if (!QFile::copy(fichier, copie)) throw ErreurMeruva(QStringLiteral("copie impossible"));
    if (auto* nav = Navigateur::de(this))
      nav->push(Pages::creer(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), copie}}));
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur lors de la sauvegarde: ") + texteErreur(e), 4000, window());
  }
}

QCoro::Task<> RapportCaisseScreen::_generateAndShowExcel() {
  if (_champDebut->text().isEmpty() || _champFin->text().isEmpty() || _champUtilisateur->text().isEmpty()) {
    Avis::info(QString::fromUtf8(kManqueCaisse), 4000, window());
    co_return;
  }
  if (_occupe) co_return;
  QPointer<RapportCaisseScreen> self(this);
  setOccupe(true);
  try {
    const Rapport r = co_await rassembler();
    if (!self) co_return;
    co_await ExportExcelService::exporter(
        this, lignesClasseur(r),
        QStringLiteral("rapport_tresorerie_") + _champDebut->text() + QStringLiteral("_") + _champFin->text(),
        QStringLiteral("Trésorerie"));
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  if (self) setOccupe(false);
}
