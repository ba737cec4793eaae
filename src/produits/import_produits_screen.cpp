/*
 * Lets the user pick a spreadsheet, look through the products found in it page by page, then
 * import the whole list and read a summary of the outcome. The chosen path goes to a worker thread
 * that returns either products or an error text; a good result replaces the list held by the
 * screen, and the import later sends that list to the products service. Reading and importing each
 * raise a flag, and one method derives the visibility and enabled state of the widgets from those
 * flags, the list and the page number. Both tasks are coroutines that can outlive the screen, so
 * they check that it still exists after each wait before touching it.
 */
#include "produits/import_produits_screen.h"

#include <qcoro/qcorofuture.h>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "tableur/modele_classeur.h"
#include "tableur/spreadsheet_reader.h"
#include "ui/barre_message.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace import_produits_detail {
// What the worker reads: the products, or the message to show.
struct Lecture {
  // Stays empty when reading threw, and also when the file held no usable row; the caller tells
  // the two apart by looking at the error text first.
  QList<ProduitClasseur> produits;
  QString erreur;
};

// Runs on a pool thread, so it touches no widget and turns exceptions into text for the GUI thread
// to show.
Lecture lireClasseur(const QString& chemin) {
  Lecture l;
  try {
    // Only the columns the import reads: a stray cell far right costs nothing.
    l.produits = ProduitsExcelService::parser(
        SpreadsheetReader::readRows(chemin, int(ProduitsExcelService::cles().size())));
  } catch (const ErreurFormatTableur& e) {
    // The format error already carries a message fit for the user, so it is shown without the
    // prefix added to other failures below.
    l.erreur = e.message();
  } catch (const std::exception& e) {
    l.erreur = QStringLiteral("Erreur lecture : ") + texteErreur(e);
  }
  return l;
}
}  // namespace import_produits_detail

namespace importProduitsScreen {
namespace {

// The static local gives the whole process one slot, and returning it by reference lets the setter
// replace what the screen later calls. While the slot is empty, the screen opens Qt's own file
// dialog.
ImportProduitsScreen::ChoisirFichier& choixFichier() {
  static ImportProduitsScreen::ChoisirFichier f;
  return f;
}

ImportProduitsScreen::ChoisirEnregistrement& choixEnregistrement() {
  static ImportProduitsScreen::ChoisirEnregistrement f;
  return f;
}

QToolButton* bouton(const char* nom, const QString& texte, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(nom));
  b->setText(texte);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setMinimumHeight(40);
  return b;
}

// One previewed product: its place in the file, its name and its figures.
QWidget* ligneApercu(const ProduitClasseur& p, int rang, QWidget* parent) {
  auto* w = carte::cadre(parent);
  auto* l = disposition::ligne(w, {12, 8, 12, 8}, 12);
  auto* badge = libelle::enveloppe(QString::number(rang), w, "avatar");
  // The badge has a fixed square size, so a wrapped number would be cut off.
  badge->setWordWrap(false);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(36, 36);
  l->addWidget(badge);
  auto* textes = disposition::colonne(2);
  auto* nom = libelle::enveloppe(p.value(QStringLiteral("produit")), w);
  police::gras(nom);
  textes->addWidget(nom);
  QString detail = QStringLiteral("PA ") + p.value(QStringLiteral("pa")) + QStringLiteral(" • PV ") +
                   p.value(QStringLiteral("pv")) + QStringLiteral(" • Qté ") +
                   p.value(QStringLiteral("qte")) + QStringLiteral(" • ") +
                   p.value(QStringLiteral("categorie")) + QStringLiteral(" • ") +
                   p.value(QStringLiteral("nature"));
  // The currency is optional in a row; without this test the line would end in a dangling
  // separator.
  if (!p.value(QStringLiteral("devise")).isEmpty())
    detail += QStringLiteral(" • ") + p.value(QStringLiteral("devise"));
  // An empty or malformed ISO date gives an invalid QDate, in which case the expiry is left out
  // and the product is still listed.
  const QDate expiration = QDate::fromString(p.value(QStringLiteral("dateexp")), Qt::ISODate);
  if (expiration.isValid())
    detail += QStringLiteral(" • expire le ") + expiration.toString(formatsDate::kJour);
  textes->addWidget(libelle::enveloppe(detail, w, "discret"));
  l->addLayout(textes, 1);
  return w;
}

QWidget* ligneResultat(const QString& icone, const QString& texte, QWidget* parent,
                       const char* role = nullptr) {
  auto* w = new QWidget(parent);
  auto* l = disposition::ligne(w, {}, 10);
  auto* i = libelle::enveloppe(icone, w);
  i->setWordWrap(false);
  // Keeps the icon level with the first line when the text beside it wraps over several.
  i->setAlignment(Qt::AlignTop);
  l->addWidget(i);
  l->addWidget(libelle::enveloppe(texte, w, role), 1);
  return w;
}

}  // namespace
}  // namespace importProduitsScreen

// Applies to every instance of the screen, from the next click on. Passing an empty function
// brings back the standard dialog.
void ImportProduitsScreen::definirChoixFichier(ChoisirFichier f) {
  importProduitsScreen::choixFichier() = std::move(f);
}
void ImportProduitsScreen::definirChoixEnregistrement(ChoisirEnregistrement f) {
  importProduitsScreen::choixEnregistrement() = std::move(f);
}

ImportProduitsScreen::ImportProduitsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImportProduitsScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  // One lambda serves both the back bar and the keyboard, so the two ways out behave alike.
  const auto revenir = [this] { Navigateur::de(this)->back(); };
  const BarreRetour br = barreRetour(this, QStringLiteral("retourImportProduits"), revenir);
  QWidget* barre = br.barre;
  QHBoxLayout* lb = br.ligne;
  lb->addWidget(libelle::enveloppe(QStringLiteral("Importer des produits"), barre, "titre"), 1);
  auto* logo = new QLabel(barre);
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(32, 32),
                                 devicePixelRatioF()));
  lb->addWidget(logo);
  racine->addWidget(barre);

  auto* corps = new QWidget(this);
  auto* lc = disposition::colonne(corps, {16, 16, 16, 16}, 12);
  auto* boutons = disposition::ligne(12);
  auto* modele = importProduitsScreen::bouton("telechargerModele", QStringLiteral("⬇  Modèle"), corps);
  modele->setProperty("role", "icone-accent");
  modele->setToolTip(QStringLiteral("Enregistrer le modèle à remplir"));
  connect(modele, &QToolButton::clicked, this, &ImportProduitsScreen::_telechargerModele);
  _choisir = importProduitsScreen::bouton("choisirFichier", QStringLiteral("⬆  Choisir un fichier"), corps);
  _choisir->setProperty("role", "icone-accent");
  connect(_choisir, &QToolButton::clicked, this, &ImportProduitsScreen::_choisirFichier);
  boutons->addWidget(modele);
  boutons->addWidget(_choisir);
  boutons->addStretch();
  lc->addLayout(boutons);

  _fichier = libelle::enveloppe({}, corps, "sous-titre");
  _fichier->setObjectName(QStringLiteral("fichierImport"));
  lc->addWidget(_fichier);
  _barre = new QProgressBar(corps);
  _barre->setObjectName(QStringLiteral("barreImport"));
  _barre->setTextVisible(false);
  lc->addWidget(_barre);
  _progression = libelle::enveloppe({}, corps, "discret");
  _progression->setObjectName(QStringLiteral("progressionImport"));
  lc->addWidget(_progression);

  auto* defil = defilement::zone(corps);
  _liste = surface::fond(defil, "transparent", QStringLiteral("apercuImport"));
  _lignes = disposition::colonne(_liste, {}, 8);
  defil->setWidget(_liste);
  lc->addWidget(defil, 1);

  _pagination = new QWidget(corps);
  auto* lpg = disposition::ligne(_pagination, {});
  _precedent = importProduitsScreen::bouton("pagePrecedente", QStringLiteral("‹"), _pagination);
  _precedent->setToolTip(QStringLiteral("Page précédente"));
  _precedent->setProperty("role", "icone-accent");
  connect(_precedent, &QToolButton::clicked, this, [this] {
    _page = std::max(0, _page - 1);
    afficher();
  });
  _numeroPage = libelle::enveloppe({}, _pagination);
  _numeroPage->setObjectName(QStringLiteral("numeroPage"));
  _numeroPage->setWordWrap(false);
  _suivant = importProduitsScreen::bouton("pageSuivante", QStringLiteral("›"), _pagination);
  _suivant->setToolTip(QStringLiteral("Page suivante"));
  _suivant->setProperty("role", "icone-accent");
  // Page numbers start at 0, so the last one is pages() - 1: with 3 pages, a click on page 2 gives
  // min(2, 3) = 2 and stays there.
  connect(_suivant, &QToolButton::clicked, this, [this] {
    _page = std::min(pages() - 1, _page + 1);
    afficher();
  });
  lpg->addStretch();
  lpg->addWidget(_precedent);
  lpg->addWidget(_numeroPage);
  lpg->addWidget(_suivant);
  lpg->addStretch();
  lc->addWidget(_pagination);

  _importerBouton = new QPushButton(corps);
  _importerBouton->setObjectName(QStringLiteral("importerProduits"));
  _importerBouton->setProperty("role", "succes");
  _importerBouton->setMinimumHeight(48);
  connect(_importerBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_importer(), QStringLiteral("Import des produits")); });
  lc->addWidget(_importerBouton);
  racine->addWidget(corps, 1);

  // Created before the first afficher(), because majEtat() uses the veil as well as the widgets
  // built above.
  _voile = creerVoileOccupe(this);

  clavier::premierFocus(this, _choisir);
  clavier::actionPrincipale(this, _importerBouton);
  clavier::retour(this, revenir);
  // Comes last: it fills the list and sets the state of widgets that must all exist by now.
  afficher();
}

ImportProduitsScreen::~ImportProduitsScreen() = default;

void ImportProduitsScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The veil belongs to no layout, so it has to follow the size of the screen by hand.
  _voile->setGeometry(rect());
}

ProduitsExcelService::Progression ImportProduitsScreen::suiviProgression() {
  // Updates only while the screen is still shown.
  QPointer<ImportProduitsScreen> self(this);
  // The total passed by the service is ignored, since _importer() has already set _total. Only
  // majEtat() is called, which spares rebuilding the preview rows at each step.
  return [self](int fait, int) {
    if (!self) return;
    self->_fait = fait;
    self->majEtat();
  };
}

// Division rounded up, so a partly filled last page counts. If a page held 20 rows, 41 products
// would give (41 + 19) / 20 = 3 pages, and an empty list 19 / 20 = 0.
int ImportProduitsScreen::pages() const { return int((_produits.size() + kParPage - 1) / kParPage); }

void ImportProduitsScreen::afficher() {
  majEtat();
  // takeAt() hands over the layout item but not its widget, so both are deleted. A stretch has no
  // widget, and deleting a null pointer does nothing.
  while (QLayoutItem* it = _lignes->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  if (_produits.isEmpty()) {
    auto* vide = libelle::enveloppe(QStringLiteral("Choisissez un fichier Excel/CSV."), _liste, "discret");
    vide->setObjectName(QStringLiteral("apercuVide"));
    vide->setAlignment(Qt::AlignCenter);
    // Together with the stretch added at the end, this centres the message vertically. With
    // products, only the final stretch remains and pushes the rows to the top.
    _lignes->addStretch();
    _lignes->addWidget(vide);
  } else {
    // Only the page shown is built.
    const int debut = _page * kParPage;
    // The upper bound is cut at the list size for a short last page. The rank shown is i + 1 over
    // the whole list, so numbering carries on from one page to the next.
    for (int i = debut; i < std::min<int>(debut + kParPage, int(_produits.size())); ++i)
      _lignes->addWidget(importProduitsScreen::ligneApercu(_produits.at(i), i + 1, _liste));
  }
  _lignes->addStretch();
}

// Derives the state of the widgets from the fields alone, so it can be called after any change to
// them and in any number. It leaves the preview rows as they are; a change of list or page needs
// afficher().
void ImportProduitsScreen::majEtat() {
  const bool charge = !_produits.isEmpty();
  _fichier->setVisible(charge);
  _fichier->setText(QStringLiteral("Fichier : ") + _nomFichier + QStringLiteral(" — ") +
                    QString::number(_produits.size()) + QStringLiteral(" produit(s) détecté(s)"));
  _barre->setVisible(_importEnCours);
  _progression->setVisible(_importEnCours);
  // A range of 0 to 0 would switch QProgressBar to its endless busy animation, hence a maximum of
  // at least 1.
  _barre->setRange(0, std::max(_total, 1));
  _barre->setValue(_fait);
  _progression->setText(QStringLiteral("Import en cours… ") + QString::number(_fait) + QStringLiteral(" / ") +
                        QString::number(_total));
  _choisir->setEnabled(!_importEnCours && !_lectureEnCours);
  _voile->setGeometry(rect());
  _voile->setVisible(_lectureEnCours);
  // Puts the veil above its sibling widgets so that it covers the screen during a read.
  if (_lectureEnCours) _voile->raise();
  _pagination->setVisible(pages() > 1);
  _precedent->setEnabled(_page > 0);
  // With an empty list pages() is 0, so the test is 0 < -1 and the button stays disabled.
  _suivant->setEnabled(_page < pages() - 1);
  _numeroPage->setText(QStringLiteral("Page ") + QString::number(_page + 1) + QStringLiteral(" / ") +
                       QString::number(pages()));
  _importerBouton->setVisible(charge && !_importEnCours && !_lectureEnCours);
  _importerBouton->setText(QStringLiteral("✔  Importer ") + QString::number(_produits.size()) +
                           QStringLiteral(" produit(s)"));
}

void ImportProduitsScreen::_dire(const QString& message, const QColor& couleur) {
  BarreMessage::montrer(this, message, 4000, couleur);
}

// The rows of the template come from the same service that parses the chosen file.
void ImportProduitsScreen::_telechargerModele() {
  modeleClasseur::enregistrer(this, QStringLiteral("modele_produits.xlsx"),
                              ProduitsExcelService::modeleRows(), QStringLiteral("Produits"),
                              importProduitsScreen::choixEnregistrement(),
                              [this](const QString& m, const QColor& c) { _dire(m, c); });
}

void ImportProduitsScreen::_choisirFichier() {
  // Refuses a new file during a read or an import, because either one works on the current state
  // of the screen.
  if (_importEnCours || _lectureEnCours) return;
  const QString chemin =
      importProduitsScreen::choixFichier()
          ? importProduitsScreen::choixFichier()(this)
          : QFileDialog::getOpenFileName(this, QStringLiteral("Choisir un fichier"), QString(),
                                         QStringLiteral("Tableur (*.xlsx *.csv)"));
  // The dialog returns an empty path when the user cancels; the list already loaded is then kept.
  if (chemin.isEmpty()) return;
  lancerTache(_lireFichier(chemin), QStringLiteral("Lecture du fichier à importer"));
}

// The path is taken by value because the coroutine still needs it after the wait, when the
// caller's string may be gone.
QCoro::Task<> ImportProduitsScreen::_lireFichier(QString chemin) {
  QPointer<ImportProduitsScreen> self(this);
  // Set before the first wait, so that the button is already disabled when control returns to the
  // event loop.
  _lectureEnCours = true;
  majEtat();
  const import_produits_detail::Lecture lu =
      co_await QtConcurrent::run(&import_produits_detail::lireClasseur, chemin);
  // The screen may have been destroyed during the read. No member may be used between the wait and
  // this test.
  if (!self) co_return;
  _lectureEnCours = false;
  majEtat();
  // On an error or an empty result the method ends before the assignment below, so an earlier list
  // and its file name stay on screen.
  if (!lu.erreur.isEmpty()) {
    _dire(lu.erreur, theme::kRougeErreur);
    co_return;
  }
  if (lu.produits.isEmpty()) {
    _dire(QStringLiteral("Aucun produit exploitable dans le fichier."), theme::kOrangeAvertissement);
    co_return;
  }
  _produits = lu.produits;
  _nomFichier = QFileInfo(chemin).fileName();
  // The new list may have fewer pages than the old one, so the previous page number could point
  // past its end.
  _page = 0;
  afficher();
}

QCoro::Task<> ImportProduitsScreen::_importer() {
  // Stops a second start, for instance from the keyboard, while an import is running.
  if (_produits.isEmpty() || _importEnCours) co_return;
  QPointer<ImportProduitsScreen> self(this);
  _importEnCours = true;
  _fait = 0;
  _total = int(_produits.size());
  // Kept for the summary, because the list is emptied before the dialog is built. The default
  // currency is likewise read up front.
  const int total = _total;
  const QString devise = PreferencesStore::instance().texte(QStringLiteral("devise"), QStringLiteral("FC"));
  majEtat();
  ResultatImportProduits r;
  try {
    r = co_await ProduitsExcelService::importer(_produits, suiviProgression());
  } catch (const std::exception& e) {
    // A thrown failure takes the same path as one reported by the service: the error text makes
    // the dialog announce a failed import.
    r.erreur = texteErreur(e);
  }
  if (!self) co_return;
  // The list is emptied after a failure too, so another attempt starts by choosing the file again.
  _produits.clear();
  _nomFichier.clear();
  _page = 0;
  // Must be lowered before afficher(), whose call to majEtat() hides the progress bar and enables
  // the file button again.
  _importEnCours = false;
  afficher();
  _showResultDialog(r, total, devise);
  // The dialog is opened without blocking, so this is sent while the summary is still on screen.
  Q_EMIT importTermine();
}

// Looks the dialog up by object name, which avoids keeping a pointer that would dangle once the
// dialog deletes itself on closing. Returns null when there is none.
QDialog* ImportProduitsScreen::dialogueResultat() const {
  return findChild<QDialog*>(QStringLiteral("dialogueResultatImport"));
}

void ImportProduitsScreen::_showResultDialog(const ResultatImportProduits& r, int total,
                                             const QString& devise) {
  // An error text means failure even if some rows went in: 5 imported with an error still shows
  // the failure title above the count of 5. Nothing imported and nothing ignored is also a
  // failure, whereas 0 imported with 12 ignored counts as finished.
  const bool echec = !r.erreur.isEmpty() || (r.imported == 0 && r.ignored == 0);
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialogueResultatImport"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  const QString titre = echec ? QStringLiteral("Import échoué") : QStringLiteral("Import terminé");
  d->setWindowTitle(titre);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 10);
  auto* tete = new QHBoxLayout;
  auto* icone =
      libelle::enveloppe(echec ? QStringLiteral("⛔") : QStringLiteral("✅"), d, echec ? "erreur" : "succes");
  icone->setWordWrap(false);
  tete->addWidget(icone);
  auto* t = libelle::enveloppe(titre, d, "titre");
  t->setObjectName(QStringLiteral("titreResultatImport"));
  tete->addWidget(t, 1);
  l->addLayout(tete);
  auto* lignes = new QWidget(d);
  lignes->setObjectName(QStringLiteral("lignesResultatImport"));
  auto* ll = disposition::colonne(lignes, {}, 8);
  ll->addWidget(importProduitsScreen::ligneResultat(
      QStringLiteral("📦"),
      QString::number(r.imported) + QStringLiteral(" produit(s) importé(s) sur ") + QString::number(total),
      lignes));
  if (r.ignored > 0)
    ll->addWidget(importProduitsScreen::ligneResultat(
        QStringLiteral("⏭"),
        QString::number(r.ignored) + QStringLiteral(" ignoré(s) — déjà existant(s), non ré-insérés"),
        lignes));
  ll->addWidget(importProduitsScreen::ligneResultat(
      r.online ? QStringLiteral("☁") : QStringLiteral("💾"),
      r.online ? QStringLiteral("Données envoyées en ligne (MySQL)")
               : QStringLiteral("Enregistrées en local — seront synchronisées en ligne automatiquement"),
      lignes));
  if (r.sansDevise > 0)
    ll->addWidget(importProduitsScreen::ligneResultat(
        QStringLiteral("💱"),
        QString::number(r.sansDevise) + QStringLiteral(" ligne(s) sans devise → devise par défaut « ") +
            devise + QStringLiteral(" » appliquée"),
        lignes));
  // The error and the tip exclude each other; the tip about later synchronisation appears only
  // after a local import that added at least one product without error.
  if (!r.erreur.isEmpty())
    ll->addWidget(importProduitsScreen::ligneResultat(
        QStringLiteral("⚠"), QStringLiteral("Erreur : ") + r.erreur, lignes, "erreur"));
  else if (r.imported > 0 && !r.online)
    ll->addWidget(importProduitsScreen::ligneResultat(
        QStringLiteral("💡"),
        QStringLiteral("Astuce : à la prochaine connexion, la synchro pousse ces produits vers le serveur."),
        lignes, "petit"));
  l->addWidget(lignes);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("okResultatImport"));
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(ok, 0, Qt::AlignRight);
  clavier::retour(d);
  clavier::premierFocus(d, ok);
  // Wrapped lines need the width before the dialog can know its height.
  constexpr int kLargeur = 520;
  // Set before the heights are computed, since they are worked out for this exact width.
  d->setFixedWidth(kLargeur);
  for (QLabel* t : lignes->findChildren<QLabel*>())
    if (t->wordWrap()) {
      t->ensurePolished();  // the style sheet's font decides the height
      // 48 is the dialog's left and right margins, 24 each, and 34 is kept for the icon and the
      // gap of 10 beside it, which leaves 520 - 48 - 34 = 438 for the text.
      const int h = t->heightForWidth(kLargeur - 48 - 34);
      t->setMinimumHeight(h);
      // The row gets the same minimum as its label, so the layout cannot squeeze it and clip the
      // last line of text. Icons do not wrap and are skipped.
      t->parentWidget()->setMinimumHeight(h);
    }
  d->adjustSize();
  poserVoile(d);
  // open() makes the dialog modal to its window and returns at once, so the dialog must live on
  // the heap and free itself through WA_DeleteOnClose.
  d->open();
}
