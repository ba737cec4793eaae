#include "secteurs/ecole/import_apprenants_screen.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "tableur/modele_classeur.h"
#include "tableur/spreadsheet_reader.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace importApprenantsScreen {
namespace {
ImportApprenantsScreen::ChoisirFichier& choixFichier() {
  static ImportApprenantsScreen::ChoisirFichier f;
  return f;
}
ImportApprenantsScreen::ChoisirEnregistrement& choixEnregistrement() {
  static ImportApprenantsScreen::ChoisirEnregistrement f;
  return f;
}

// The round badge of a preview row: its number in the file.
QIcon badge(int n) {
  QPixmap p(30, 30);
  p.fill(Qt::transparent);
  QPainter pe(&p);
  pe.setRenderHint(QPainter::Antialiasing);
  pe.setBrush(theme::couleurs().accent);
  pe.setPen(Qt::NoPen);
  pe.drawEllipse(0, 0, 30, 30);
  pe.setPen(theme::couleurs().surAccent);
  QFont f = pe.font();
  f.setPixelSize(n > 999 ? 9 : 12);
  f.setBold(true);
  pe.setFont(f);
  pe.drawText(QRect(0, 0, 30, 30), Qt::AlignCenter, QString::number(n));
  return QIcon(p);
}
}  // namespace
}  // namespace importApprenantsScreen

void ImportApprenantsScreen::setChoixFichier(ChoisirFichier f) {
  importApprenantsScreen::choixFichier() = std::move(f);
}
void ImportApprenantsScreen::setChoixEnregistrement(ChoisirEnregistrement f) {
  importApprenantsScreen::choixEnregistrement() = std::move(f);
}

ImportApprenantsScreen::ImportApprenantsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImportApprenantsScreen"));
  auto* col = disposition::colonne(this, {}, 0);
  col->addWidget(barreTitre(this, QStringLiteral("Importer des apprenants")));
  auto* corps = new QWidget(this);
  auto* l = disposition::colonne(corps, {16, 12, 16, 12}, 10);
  _selecteur = new SectionOptionClasseSelector(false, {}, {}, {}, corps);
  _selecteur->setObjectName(QStringLiteral("selecteurImport"));
  connect(_selecteur, &SectionOptionClasseSelector::selectionChangee, this,
          [this](const QString& s, const QString& o, const QString& c) {
            _section = s;
            _option = o;
            _classe = c;
          });
  l->addWidget(_selecteur);
  auto* boutons = new QHBoxLayout;
  auto* modele = bouton::simple(QStringLiteral("⤓  Modèle"), corps, "secondaire", QStringLiteral("modele"));
  connect(modele, &QPushButton::clicked, this, &ImportApprenantsScreen::_telechargerModele);
  _choisir = bouton::simple(QStringLiteral("⤒  Choisir un fichier"), corps, "primaire",
                            QStringLiteral("choisirFichier"));
  connect(_choisir, &QPushButton::clicked, this,
          [this] { lancerTache(_choisirFichier(), QStringLiteral("Choix du fichier d'apprenants")); });
  boutons->addWidget(modele, 1);
  boutons->addWidget(_choisir, 1);
  l->addLayout(boutons);
  _ligneFichier = new QLabel(corps);
  _ligneFichier->setObjectName(QStringLiteral("ligneFichier"));
  _ligneFichier->setTextFormat(Qt::PlainText);
  police::gras(_ligneFichier);
  l->addWidget(_ligneFichier);
  _barre = new QProgressBar(corps);
  _barre->setObjectName(QStringLiteral("progressionImport"));
  _barre->setTextVisible(false);
  l->addWidget(_barre);
  _texteProgression = new QLabel(corps);
  _texteProgression->setObjectName(QStringLiteral("texteProgression"));
  l->addWidget(_texteProgression);
  _vide = libelle::simple(QStringLiteral("Choisissez la classe puis un fichier."), corps, "discret",
                          QStringLiteral("apercuVide"));
  _vide->setAlignment(Qt::AlignCenter);
  l->addWidget(_vide, 1);
  _apercu = new QListWidget(corps);
  _apercu->setObjectName(QStringLiteral("apercu"));
  _apercu->setIconSize(QSize(30, 30));
  _apercu->setSelectionMode(QAbstractItemView::NoSelection);
  l->addWidget(_apercu, 1);
  _pager = new QWidget(corps);
  auto* lp = disposition::ligne(_pager, {});
  _precedent = bouton::simple(QStringLiteral("‹"), _pager, {}, QStringLiteral("pagePrecedente"));
  _precedent->setToolTip(QStringLiteral("Page précédente"));
  connect(_precedent, &QPushButton::clicked, this, [this] { allerPage(_page - 1); });
  _textePage = new QLabel(_pager);
  _textePage->setObjectName(QStringLiteral("textePage"));
  _suivant = bouton::simple(QStringLiteral("›"), _pager, {}, QStringLiteral("pageSuivante"));
  _suivant->setToolTip(QStringLiteral("Page suivante"));
  connect(_suivant, &QPushButton::clicked, this, [this] { allerPage(_page + 1); });
  lp->addStretch(1);
  lp->addWidget(_precedent);
  lp->addWidget(_textePage);
  lp->addWidget(_suivant);
  lp->addStretch(1);
  l->addWidget(_pager);
  _importerBouton = new QPushButton(corps);
  _importerBouton->setObjectName(QStringLiteral("importer"));
  _importerBouton->setProperty("role", "succes");
  connect(_importerBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_importer(), QStringLiteral("Import d'apprenants")); });
  l->addWidget(_importerBouton);
  col->addWidget(corps, 1);
  afficher();
}

void ImportApprenantsScreen::dire(const QString& message, const QColor& couleur) {
  BarreMessage::montrer(this, message, 4000, couleur);
}

void ImportApprenantsScreen::_telechargerModele() {
  modeleClasseur::enregistrer(this, QStringLiteral("modele_apprenants.xlsx"),
                              ApprenantsExcelService::modeleRows(), QStringLiteral("Apprenants"),
                              importApprenantsScreen::choixEnregistrement(),
                              [this](const QString& m, const QColor& c) { dire(m, c); });
}

QCoro::Task<> ImportApprenantsScreen::_choisirFichier() {
  if (_importing) co_return;
  if (_classe.isEmpty()) {
    dire(QStringLiteral("Choisissez d'abord la section, l'option et la classe."),
         theme::kOrangeAvertissement);
    co_return;
  }
  const QString chemin =
      importApprenantsScreen::choixFichier()
          ? importApprenantsScreen::choixFichier()(this)
          : QFileDialog::getOpenFileName(this, QStringLiteral("Choisir un fichier"), QString(),
                                         QStringLiteral("Tableur (*.xlsx *.csv)"));
  if (chemin.isEmpty() || !isVisible()) co_return;
  try {
    const Rows lues = ApprenantsExcelService::parser(
        SpreadsheetReader::readRows(chemin, ApprenantsExcelService::kColonnes));
    if (lues.isEmpty()) {
      dire(QStringLiteral("Aucune ligne exploitable dans le fichier."), theme::kOrangeAvertissement);
      co_return;
    }
    _rows = lues;
    _fichier = QFileInfo(chemin).fileName();
    _page = 0;
  } catch (const ErreurFormatTableur& e) {
    dire(texteErreur(e), theme::kRougeErreur);
  } catch (const std::exception& e) {
    dire(QStringLiteral("Erreur lecture : ") + texteErreur(e), theme::kRougeErreur);
  }
  afficher();
}

QCoro::Task<> ImportApprenantsScreen::_importer() {
  if (_rows.isEmpty() || _classe.isEmpty() || _importing) co_return;
  QPointer<ImportApprenantsScreen> self(this);
  _importing = true;
  _traites = 0;
  _total = int(_rows.size());
  afficher();
  ApprenantsExcelService::Resultat r;
  bool avecEnLigne = true;
  std::optional<QString> erreur;
  const ApprenantsExcelService::Progression suivre =
      std::bind(&ImportApprenantsScreen::progresser, self, std::placeholders::_1);
  try {
    r = co_await _service.importer(_rows, _classe, suivre, _option, _section);
  } catch (const std::exception& e) {
    r = {};
    avecEnLigne = false;
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  const int total = _total;
  _importing = false;
  _rows.clear();
  _fichier.clear();
  afficher();
  _showResultDialog(r, avecEnLigne, total, erreur);
}

QDialog* ImportApprenantsScreen::_showResultDialog(const ApprenantsExcelService::Resultat& r,
                                                   bool avecEnLigne, int total,
                                                   std::optional<QString> erreur) {
  const bool echec = erreur.has_value() || (r.imported == 0 && r.ignored == 0);
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("resultatImport"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setMinimumWidth(380);
  d->setWindowTitle(echec ? QStringLiteral("Import échoué") : QStringLiteral("Import terminé"));
  auto* l = disposition::colonne(d, {20, 16, 20, 16});
  auto* titre =
      new QLabel((echec ? QStringLiteral("⛔  Import échoué") : QStringLiteral("✔  Import terminé")), d);
  titre->setObjectName(QStringLiteral("titreResultat"));
  titre->setProperty("role", echec ? "erreur" : "succes");
  QFont f = titre->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() + 2);
  titre->setFont(f);
  l->addWidget(titre);
  const auto ligne = [&](const QString& icone, const QString& texte, const char* role, const QString& nom) {
    auto* x = libelle::enveloppe(icone.isEmpty() ? texte : icone + QStringLiteral("  ") + texte, d, {}, nom);
    if (role) x->setProperty("role", role);
    l->addWidget(x);
  };
  ligne(
      QStringLiteral("👥"),
      QString::number(r.imported) + QStringLiteral(" apprenant(s) importé(s) sur ") + QString::number(total),
      "succes", QStringLiteral("ligneImportes"));
  if (r.ignored > 0)
    ligne(QStringLiteral("⚠"),
          QString::number(r.ignored) + QStringLiteral(" ignoré(s) — déjà existant(s), non ré-insérés"),
          "attention", QStringLiteral("ligneIgnores"));
  if (avecEnLigne && r.online == 1)
    ligne(QStringLiteral("☁"), QStringLiteral("Données envoyées en ligne (MySQL)"), "accent",
          QStringLiteral("ligneStockage"));
  else
    ligne(QStringLiteral("🗄"),
          QStringLiteral("Enregistrées en local — seront synchronisées en ligne automatiquement"), "accent",
          QStringLiteral("ligneStockage"));
  if (erreur)
    ligne(QString(), QStringLiteral("Erreur : ") + *erreur, "erreur", QStringLiteral("ligneErreur"));
  pageEcole::boutonOk(d, l);
  poserVoile(d);
  d->open();
  return d;
}

void ImportApprenantsScreen::progresser(QPointer<ImportApprenantsScreen> self, int traites) {
  if (!self) return;
  self->_traites = traites;
  self->afficher();
}

void ImportApprenantsScreen::allerPage(int page) {
  const int pages = std::max(1, int((_rows.size() + kParPage - 1) / kParPage));
  _page = std::clamp(page, 0, pages - 1);
  afficher();
}

void ImportApprenantsScreen::afficher() {
  const bool charge = !_rows.isEmpty();
  _choisir->setEnabled(!_importing);
  _ligneFichier->setVisible(charge);
  _ligneFichier->setText(QStringLiteral("Fichier : ") + _fichier + QStringLiteral(" — ") +
                         QString::number(_rows.size()) + QStringLiteral(" apprenant(s) détecté(s)"));
  _barre->setVisible(_importing);
  _texteProgression->setVisible(_importing);
  _barre->setRange(0, _total > 0 ? _total : 0);
  _barre->setValue(_traites);
  _texteProgression->setText(QStringLiteral("Import en cours… ") + QString::number(_traites) +
                             QStringLiteral(" / ") + QString::number(_total));
  _vide->setVisible(!charge);
  _apercu->setVisible(charge);
  _apercu->clear();
  const int pages = std::max(1, int((_rows.size() + kParPage - 1) / kParPage));
  for (int i = _page * kParPage; i < std::min(int(_rows.size()), (_page + 1) * kParPage); ++i) {
    const Row& r = _rows.at(i);
    const QString titre =
        QStringList{enTexte::champ(r, "nom"), enTexte::champ(r, "postnom"), enTexte::champ(r, "prenom")}
            .join(QLatin1Char(' '))
            .trimmed();
    const QString sous = QStringList{enTexte::champ(r, "sexe"), enTexte::champ(r, "date_naissance"),
                                     enTexte::champ(r, "ecole_provenance")}
                             .join(QStringLiteral(" • "));
    new QListWidgetItem(importApprenantsScreen::badge(i + 1), titre + QLatin1Char('\n') + sous, _apercu);
  }
  _pager->setVisible(_rows.size() > kParPage);
  _precedent->setEnabled(_page > 0);
  _suivant->setEnabled(_page < pages - 1);
  _textePage->setText(QStringLiteral("Page ") + QString::number(_page + 1) + QStringLiteral(" / ") +
                      QString::number(pages));
  _importerBouton->setVisible(charge && !_importing);
  _importerBouton->setText(QStringLiteral("✔  Importer ") + QString::number(_rows.size()) +
                           QStringLiteral(" apprenant(s)"));
}
