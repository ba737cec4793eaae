/*
 * Draws the cash balances page and runs its forms, history sheets, PDF report and ledger transfer,
 * leaving the ledger reads and writes to SoldeCaisseChange and the treasury accounts to
 * TresorerieService. A load reads the context, the balances and the accounts into fields, and
 * _dessiner() then rebuilds the whole list from those fields; branch names and treasury levels
 * follow in a task of their own. The forms and the report go through _showFormSheet(), which saves
 * once at a time and reloads the page after success, while both histories go through
 * _ouvrirFeuilleHistorique(). Much of the work is coroutines that may resume after the page or a
 * sheet is gone, so they hold QPointers and test them after a wait. Overlapping reads of balances
 * or history are numbered, and a late answer is dropped.
 */
#include "secteurs/change/solde_caisse_change_page.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/lecteur_nombre.h"
#include "core/preference.h"

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/filtre_periode.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "depenses/feuille_saisie.h"
#include "impression/rapport_genere.h"
#include "secteurs/change/change_reglages.h"
#include "secteurs/change/rapport_solde_caisse.h"
#include "tresorerie/tresorerie_service.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/barre_filtre_periode.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace soldeCaisseChangePage {
namespace {
// These four colours tie an action button to the history tile of what it records: indigo for the
// opening balance, violet for the allocation, orange for the restitution. Grey-blue serves the
// report button and the remaining operation types.
const QColor kIndigo{0x3F, 0x51, 0xB5};
const QColor kViolet{0x5E, 0x35, 0xB1};
const QColor kOrange{0xE6, 0x51, 0x00};
const QColor kGrisBleu{0x54, 0x6E, 0x7A};
// Stands in for the period dialog when set; while it is empty, _pickPeriod() opens the real
// dialog. It is shared by every page instance in the process, not held by one page.
SoldeCaisseChangePage::ChoixPeriode choixPeriode;

// A size of 0 leaves the font size out of the style sheet, so the label keeps the size it
// inherits.
QLabel* gras(const QString& texte, QWidget* parent, int taille = 0) {
  auto* l = libelle::simple(texte, parent);
  l->setStyleSheet(QStringLiteral("font-weight: 700;") +
                   (taille ? QStringLiteral(" font-size: %1px;").arg(taille) : QString()));
  return l;
}

// A framed line that reacts to a tap anywhere on it.
class Tap : public QFrame {
 public:
  // Strong focus lets the frame be reached with Tab as well as by a click, without which
  // keyPressEvent() would never see a key.
  Tap(QWidget* parent, std::function<void()> clic) : QFrame(parent), _clic(std::move(clic)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  // Acts on release and only when the pointer is still inside, so a press can be called off by
  // dragging away before letting go.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _clic();
  }
  // Enter, Return and Space act like a tap. Other keys go to the base class, which leaves them
  // unaccepted so that they travel up to the parent, for instance Escape to a dialog.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
      _clic();
    else
      QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> _clic;
};

QWidget* puces(QWidget* parent, const QStringList& textes) {
  auto* w = new QWidget(parent);
  auto* l = disposition::ligne(w, {}, 6);
  for (const QString& t : textes) {
    auto* p = libelle::simple(t, w, QStringLiteral("puce"));
    p->setStyleSheet(
        QStringLiteral("border: 1px solid palette(mid); border-radius: 10px; padding: 3px 10px;"));
    l->addWidget(p);
  }
  l->addStretch();
  return w;
}

void vider(QVBoxLayout* l) {
  // takeAt() removes an item and hands it to the caller, so asking for index 0 until it gives null
  // empties the layout whatever its length. An empty layout simply ends at once.
  while (QLayoutItem* it = l->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      // Hidden at once: a redraw must not show the former one until it is deleted.
      w->hide();
      // Deletion has to wait for the event loop: a tap on an agency line redraws the list from
      // inside that line's own mouse handler, so deleting it here would destroy the object whose
      // method is still running.
      w->deleteLater();
    }
    if (it->layout()) delete it->layout();
    delete it;
  }
}

// The two stretches keep the ring in the middle of whatever height is free. It serves both as the
// first page of the stack and as the filler of a history sheet while its rows are read.
QWidget* attente(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = new QVBoxLayout(w);
  l->addStretch();
  auto* a = new Anneau(32, w);
  a->setObjectName(QStringLiteral("chargement"));
  l->addWidget(a, 0, Qt::AlignHCenter);
  l->addStretch();
  return w;
}

// A movement of a holder's history.
QWidget* ligneMouvement(QWidget* parent, const Row& r) {
  // Only the exact value "entree" counts as money coming in. Anything else, an empty field
  // included, is drawn as an exit: red, an outgoing arrow and a minus sign before the amount.
  const bool entree = enTexte::champ(r, "sens") == QLatin1String("entree");
  const QColor couleur = entree ? theme::kVertSucces : theme::kRougeErreur;
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("mouvement"));
  auto* l = disposition::ligne(w, {4, 6, 4, 6});
  auto* fleche = libelle::simple(entree ? QStringLiteral("↙") : QStringLiteral("↗"), w);
  // The dark theme gets the same hue made lighter (150 means one and a half times as bright), and
  // the amount further down gets the same treatment so that arrow and amount match.
  fleche->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;")
                            .arg((theme::estSombre() ? couleur.lighter(150) : couleur).name()));
  l->addWidget(fleche);
  auto* col = new QVBoxLayout;
  // A label that is missing or made of spaces gives way to the French name of the movement's type,
  // so the line always has a title of some kind to show.
  const QString libelle = enTexte::champ(r, "libelle").trimmed();
  auto* titre =
      libelle::simple(libelle.isEmpty() ? SoldeCaisseChange::typeFr(enTexte::champ(r, "type")) : libelle, w);
  titre->setObjectName(QStringLiteral("libelleMouvement"));
  col->addWidget(titre);
  // The hour is optional: with one the text reads like "2024-03-05 · 14:20", without one the
  // separator is left out too.
  QString quand = enTexte::champ(r, "date_operation");
  if (!enTexte::champ(r, "heure").isEmpty()) quand += QStringLiteral(" · ") + enTexte::champ(r, "heure");
  auto* date = libelle::simple(quand, w, "discret");
  date->setObjectName(QStringLiteral("dateMouvement"));
  col->addWidget(date);
  l->addLayout(col, 1);
  auto* montant = libelle::simple(
      (entree ? QStringLiteral("+") : QStringLiteral("-")) +
          montants::formatMontantDocument(SoldeCaisseChange::toDouble(r.value(QStringLiteral("montant"))),
                                          enTexte::champ(r, "devise")),
      w);
  montant->setObjectName(QStringLiteral("montantMouvement"));
  montant->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;")
                             .arg((theme::estSombre() ? couleur.lighter(150) : couleur).name()));
  l->addWidget(montant);
  return w;
}

// Puts a caption and a button standing in for an input field into the column. The object name
// matters beyond styling, since the forms find their fields again by it when saving; the caption
// also becomes the accessible name, because the button's own text will be a value.
QPushButton* boutonChamp(QVBoxLayout* col, QWidget* parent, const char* nom, const QString& libelle,
                         const QString& icone) {
  col->addWidget(libelle::simple(icone + QLatin1Char(' ') + libelle, parent));
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(nom));
  b->setAccessibleName(libelle);
  b->setMinimumHeight(40);
  b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
  col->addWidget(b);
  return b;
}

// The list counterpart of boutonChamp(), with the same duty for the object name: the save steps
// look the combo box up by it, and a list that was never added is simply not found.
QComboBox* liste(QVBoxLayout* col, QWidget* parent, const char* nom, const QString& libelle,
                 const QString& icone) {
  col->addWidget(libelle::simple(icone + QLatin1Char(' ') + libelle, parent));
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAccessibleName(libelle);
  c->setFocusPolicy(Qt::StrongFocus);
  col->addWidget(c);
  return c;
}

// A date field: the date as "dd/MM/yyyy"; a tap opens the picker up to today.
QPushButton* champDate(QVBoxLayout* col, QDialog* d, const char* nom, const QString& libelle, QDate date) {
  QPushButton* b = soldeCaisseChangePage::boutonChamp(col, d, nom, libelle, QStringLiteral("📅"));
  // The date itself lives in this dynamic property and the button's text is only its display. Both
  // must be changed together, because dateDe() reads the property and never parses the text.
  b->setProperty("date", date);
  b->setText(date.toString(formatsDate::kJour));
  QObject::connect(b, &QPushButton::clicked, d, [b, libelle] {
    // The button and title are passed as parameters instead of being captured: a coroutine copies
    // its parameters into its frame, whereas the captures of this temporary lambda would be gone
    // after the first suspension.
    lancerTache(
        [](QPointer<QPushButton> bouton, QString titre) -> QCoro::Task<> {
          const auto choisie =
              co_await dialogueDate::choisir(bouton->window(), titre, bouton->property("date").toDate(),
                                             QDate(2020, 1, 1), horloge::maintenant().date());
          // No value means the picker was dismissed, and the date stays as it was. The button is
          // tested as well because the form may have been closed while the picker was open.
          if (choisie && bouton) {
            bouton->setProperty("date", *choisie);
            bouton->setText(choisie->toString(formatsDate::kJour));
          }
        }(b, libelle),
        QStringLiteral("Date"));
  });
  return b;
}

// Gives the chosen day in the stored form that the ledger calls expect, not the displayed one. The
// dialog must hold a field made by champDate() under this name, as the result of the lookup is
// used directly.
QString dateDe(QDialog* d, const char* nom) {
  return d->findChild<QPushButton*>(QString::fromLatin1(nom))
      ->property("date")
      .toDate()
      .toString(formatsDate::kJourStocke);
}
}  // namespace
}  // namespace soldeCaisseChangePage

// Passing an empty function brings the real period dialog back. The setting outlives the page, so
// whoever sets it has to clear it.
void SoldeCaisseChangePage::setChoixPeriode(ChoixPeriode choix) {
  soldeCaisseChangePage::choixPeriode = std::move(choix);
}

// The order matters near the end: the stack and the list layout must exist before the first
// _dessiner(), which empties the list and picks a stack page, and the context is read before that
// so the drawing knows whose page it is.
SoldeCaisseChangePage::SoldeCaisseChangePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SoldeCaisseChangePage"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Solde de caisse"), &droite));
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this,
                                   QStringLiteral("actualiser"), "icone");
  actualiser->setAccessibleName(QStringLiteral("Actualiser"));
  droite->addWidget(actualiser);
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("Solde de caisse")); });
  auto* menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Plus d'options"), this,
                             QStringLiteral("menuSolde"), "icone");
  menu->setAccessibleName(QStringLiteral("Plus d'options"));
  droite->addWidget(menu);
  // The menu is built anew at each click so that its entries follow the current online state. It
  // lives on the stack, and the chosen action belongs to it, so the action's data is read before
  // the lambda ends; a dismissed menu gives null and nothing happens.
  connect(menu, &QToolButton::clicked, this, [this, menu] {
    QMenu m(this);
    m.setObjectName(QStringLiteral("menuSoldeEntrees"));
    for (const auto& [texte, valeur] : entreesMenu(_ctx.enLigne)) m.addAction(texte)->setData(valeur);
    if (QAction* a = m.exec(menu->mapToGlobal(QPoint(0, menu->height())))) ouvrirEntree(a->data().toString());
  });

  _pile = new QStackedWidget(this);
  racine->addWidget(_pile, 1);
  // Added first, so the waiting ring is index 0 and the scrolled list added below is index 1.
  // _dessiner() switches between them by these numbers.
  _pile->addWidget(soldeCaisseChangePage::attente(_pile));
  auto* defile = defilement::zone(_pile, QStringLiteral("listeSoldes"));
  auto* fond = surface::fond(defile, "transparent");
  defile->setWidget(fond);
  // _liste is the layout that _dessiner() clears and refills; the scroll area and its background
  // widget stay the same for the life of the page.
  _liste = disposition::colonne(fond, {16, 12, 16, 16}, 12);
  _pile->addWidget(defile);
  clavier::retour(this);
  _ctx = ContexteSoldeCaisse::lire();
  _dessiner();
  lancerTache(_load(), QStringLiteral("Solde de caisse"));
  suiviReception::suivre(this,
                         {QStringLiteral("caisse_change"), QStringLiteral("comptes_tresorerie"),
                          QStringLiteral("mouvements_tresorerie")},
                         [this] { return _load(); });
}

void SoldeCaisseChangePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Redraws only when the agency lines must change between side by side and stacked, not at each
  // pixel. The limit is a page width of 584: going from 590 (526 left) to 580 (516 left) redraws,
  // going from 700 to 900 does not. Other users than the administrator have no such lines, and
  // during a load there is nothing to lay out yet.
  if (!_chargement && _ctx.admin() && (width() - 64 >= 520) != _large) _dessiner();
}

void SoldeCaisseChangePage::message(const QString& texte, const QColor& fond, int dureeMs) {
  BarreMessage::montrer(this, texte, dureeMs, fond);
}

// Each pair is the text shown and the value that ouvrirEntree() compares, so the two methods must
// change together. Import and export exchange rows between the local ledger and the server, hence
// their absence when the page works on the server alone.
QList<std::pair<QString, QString>> SoldeCaisseChangePage::entreesMenu(bool enLigne) {
  QList<std::pair<QString, QString>> e{
      {QStringLiteral("Historique des soldes"), QStringLiteral("Historique")},
      {QStringLiteral("Comptes de trésorerie"), QStringLiteral("Trésorerie")}};
  if (!enLigne)
    e << std::pair{QStringLiteral("Importer les données"), QStringLiteral("Importer")}
      << std::pair{QStringLiteral("Exporter les données"), QStringLiteral("Exporter")};
  return e;
}

// Routes a menu value to its action; a value it does not know does nothing. The online state is
// tested again here because the context may have been read anew while the menu was open.
void SoldeCaisseChangePage::ouvrirEntree(const QString& valeur) {
  if (valeur == QLatin1String("Historique")) {
    _showHistorySheet();
  } else if (valeur == QStringLiteral("Trésorerie")) {
    // The null form tells _ouvrirTresorerie() that the call came from the menu, so the whole page
    // is loaded again on return.
    lancerTache(_ouvrirTresorerie(nullptr), QStringLiteral("Solde de caisse"));
  } else if (!_ctx.enLigne && valeur == QLatin1String("Importer")) {
    lancerTache(_importerDonnees(), QStringLiteral("Import caisse"));
  } else if (!_ctx.enLigne && valeur == QLatin1String("Exporter")) {
    lancerTache(_exporterDonnees(), QStringLiteral("Export caisse"));
  }
}

QCoro::Task<> SoldeCaisseChangePage::_ouvrirTresorerie(QDialog* formulaire) {
  // Remembered before any wait: afterwards a null QPointer could mean either that there was no
  // form or that the form has since closed, and the two cases end differently.
  const bool depuisFormulaire = formulaire != nullptr;
  QPointer<QDialog> f(formulaire);
  auto* nav = Navigateur::de(this);
  QWidget* page = nav ? nav->push(QStringLiteral("TresorerieComptesPage")) : nullptr;
  if (!page) co_return;
  // The coroutine stays here while the treasury page is in front. A false answer means this page
  // no longer exists, so no member may be touched after it.
  const bool vivant = co_await attentePage::reprendreApres(this, page);
  if (!vivant) co_return;
  if (!depuisFormulaire) {
    co_await _load();
    co_return;
  }
  // The form offered no account: it goes, and the accounts are read again for the next one.
  if (f) f->close();
  co_await _loadComptesTreso();
}

// ---- loading ----

QCoro::Task<> SoldeCaisseChangePage::_load() {
  QPointer<SoldeCaisseChangePage> self(this);
  ++_chargements;
  // While this flag is set, _dessiner() shows the ring and _loadSoldes() refrains from drawing,
  // which leaves a single redraw at the end in place of one per step.
  _chargement = true;
  // Read again at each load, so a change of user, branch or online mode is taken up before any
  // query uses it.
  _ctx = ContexteSoldeCaisse::lire();
  _dessiner();
  co_await _loadSoldes();
  if (!self) co_return;
  co_await _loadComptesTreso();
  if (!self) co_return;
  // Names and levels run on their own so that balances and buttons appear without waiting for
  // them. Inside the task the names come first, because the branch ids asked for in
  // _chargerNiveaux() are the keys of the names map.
  lancerTache(
      [](QPointer<SoldeCaisseChangePage> page) -> QCoro::Task<> {
        if (!page) co_return;
        co_await page->_chargerNomsSuccursales();
        if (page) co_await page->_chargerNiveaux();
      }(self),
      QStringLiteral("Niveaux de trésorerie"));
  // Reached after a failed read too, since both loads above handle their own exceptions; otherwise
  // the ring would turn for ever. If the levels arrived before this point, their drawing showed
  // the ring and this redraw displays them.
  _chargement = false;
  _dessiner();
}

QCoro::Task<> SoldeCaisseChangePage::_loadSoldes() {
  QPointer<SoldeCaisseChangePage> self(this);
  // Numbers the request so that only the latest one may write the result. If requests 1 and 2
  // overlap and 1 answers last, it finds 1 against a counter of 2 and gives up, on failure as on
  // success.
  const int demande = ++_demandeSoldes;
  try {
    Rows soldes = co_await SoldeCaisseChange::chargerSoldes(_ctx);
    if (!self || demande != _demandeSoldes) co_return;
    _soldes = soldes;
  } catch (const std::exception& e) {
    if (!self || demande != _demandeSoldes) co_return;
    // Former balances are dropped on failure, so old figures are not mistaken for current ones
    // beside the error message.
    _soldes.clear();
    const QString texte = texteErreur(e);
    qWarning().noquote() << QStringLiteral("[CAISSE] Erreur _loadSoldes: ") + texte;
    qWarning().noquote() << QStringLiteral("[CAISSE] Stacktrace: ") + QString::fromLatin1(typeid(e).name());
    BarreMessage* b = BarreMessage::montrer(this, QStringLiteral("Erreur de chargement des soldes: ") + texte,
                                            8000, theme::kRougeErreur);
    // The button is placed by hand on top of the bar. It must take its final size first, as the
    // position depends on it: a bar 400 wide and a button 60 wide give x = 332, leaving a margin
    // of 8.
    auto* copier = bouton::simple(QStringLiteral("Copier"), b, {}, QStringLiteral("copierErreur"));
    copier->setStyleSheet(
        QStringLiteral("color: white; background: transparent; font-weight: 700; border: none;"));
    copier->adjustSize();
    copier->move(b->width() - copier->width() - 8, (b->height() - copier->height()) / 2);
    // Qt does not show a child added to a parent that is already visible, so it has to be shown
    // explicitly.
    copier->show();
    // The text is captured by value because the bar stays up for 8 seconds, well after this
    // coroutine has finished.
    connect(copier, &QPushButton::clicked, this, [texte] { QApplication::clipboard()->setText(texte); });
  }
  // During _load() the caller draws at the end. Called alone, as after a deletion in the history,
  // this method has to draw by itself.
  if (!_chargement) _dessiner();
}

QCoro::Task<> SoldeCaisseChangePage::_loadComptesTreso() {
  QPointer<SoldeCaisseChangePage> self(this);
  try {
    // Both answers go into locals first and the fields are set together, so the accounts are never
    // paired with balances from another read. A failure empties both and is only logged: nothing
    // on the page itself shows them, just the opening balance form.
    Rows comptes = co_await TresorerieService::comptes();
    const SoldesTresorerie soldes = co_await TresorerieService::soldesParCompte();
    if (!self) co_return;
    _comptes = comptes;
    _soldesComptes = soldes;
  } catch (const std::exception& e) {
    if (!self) co_return;
    _comptes.clear();
    _soldesComptes.clear();
    qWarning().noquote() << QStringLiteral("[CAISSE] Comptes de trésorerie indisponibles : ") +
                                texteErreur(e);
  }
}

QCoro::Task<> SoldeCaisseChangePage::_chargerNomsSuccursales() {
  QPointer<SoldeCaisseChangePage> self(this);
  try {
    const QList<LigneSuccursale> lignes =
        co_await succursales::charger(&DatabaseService::instance(), _ctx.idm, _ctx.enLigne);
    if (!self) co_return;
    QMap<QString, QString> noms;
    // Should an id come twice, the later name replaces the earlier one.
    for (const LigneSuccursale& l : lignes) noms.insert(l.id, l.nom);
    // An empty answer leaves the names already known in place, as does a failure, so labels do not
    // fall back to bare ids after one bad read. Nothing is redrawn here; the names show at the
    // next drawing, normally the one that ends _chargerNiveaux().
    if (!noms.isEmpty()) _nomsSuccursales = noms;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Noms des succursales non lus : ") + texteErreur(e);
  }
}

QCoro::Task<> SoldeCaisseChangePage::_chargerNiveaux() {
  // Only the administrator's page draws the levels card, so nobody else pays for the read.
  if (!_ctx.admin()) co_return;
  QPointer<SoldeCaisseChangePage> self(this);
  try {
    NiveauxCaisse n = co_await SoldeCaisseChange::chargerNiveaux(_ctx, _nomsSuccursales.keys());
    if (!self) co_return;
    _niveaux = n;
    _dessiner();
  } catch (const std::exception& e) {
    // The levels already on screen are kept and the failure goes to the log, since the rest of the
    // page works without them.
    if (!self) co_return;
    qWarning().noquote() << (_ctx.enLigne ? QStringLiteral("Niveaux de trésorerie (en ligne) : ")
                                          : QStringLiteral("Niveaux de trésorerie : ")) +
                                texteErreur(e);
  }
}

// Tries the names read from the branch list, then the signed-in user's own branch name, then the
// id itself: an unknown id 7 gives "Succursale 7". The result is thus never empty, which the
// labels rely on.
QString SoldeCaisseChangePage::_nomSuccursale(const QString& id) const {
  const QString nom = _nomsSuccursales.value(id).trimmed();
  if (!nom.isEmpty()) return nom;
  if (id == _ctx.idSuc && !_ctx.nomSuccursale.isEmpty()) return _ctx.nomSuccursale;
  return QStringLiteral("Succursale ") + id;
}

// Opens one agency at a time; a tap on the open one closes it. The id is taken by value because
// the line that was tapped, and the copy in its handler, may be deleted by the redraw while this
// runs.
QCoro::Task<> SoldeCaisseChangePage::_ouvrirAgence(QString id) {
  if (id == _agenceOuverte) {
    _agenceOuverte.clear();
    _detenteursOuverts.clear();
    _dessiner();
    co_return;
  }
  // Online, the holders came along with the levels, so no query is needed and an agency without an
  // entry gives an empty list. Offline they are read from the local database at the moment of the
  // tap.
  if (_ctx.enLigne) {
    _agenceOuverte = id;
    _detenteursOuverts = _niveaux.detenteurs.value(id);
    _dessiner();
    co_return;
  }
  QPointer<SoldeCaisseChangePage> self(this);
  Executor* db = co_await DatabaseService::instance().database();
  const QList<DetenteurAgence> d = co_await NiveauxTresorerieChange::parCaissier(db, id, _ctx.idm);
  if (!self) co_return;
  // Set only once the holders are there, and together with them, so no drawing can show this
  // agency with another one's holders.
  _agenceOuverte = id;
  _detenteursOuverts = d;
  _dessiner();
}

// ---- drawing ----

QList<QPair<QString, Rows>> SoldeCaisseChangePage::groupesSoldes(
    const Rows& soldes, const std::function<QString(const QString&)>& nomSuc) {
  // Gathers the balance rows, one per currency, under their holder and branch, keeping the order
  // of first appearance. The hash only maps a key to a position in the list. Rows a/1 USD, b/1
  // USD, a/1 CDF give two groups: a with two rows, then b with one.
  QList<QPair<QString, Rows>> groupes;
  QHash<QString, int> index;
  for (const Row& r : soldes) {
    const QString iu = enTexte::champ(r, "caissier_iu").trimmed();
    const QString suc = enTexte::champ(r, "id_suc").trimmed();
    const QString nom = enTexte::champ(r, "caissier_nom").trimmed();
    // The name comes first, then the holder's id, then a fixed text, so a row with neither still
    // gets a readable card.
    QString libelle = !nom.isEmpty()  ? nom
                      : !iu.isEmpty() ? QStringLiteral("Caissier ") + iu
                                      : QStringLiteral("Caissier non identifié");
    if (!suc.isEmpty()) libelle += QStringLiteral(" · ") + nomSuc(suc);
    // The separator keeps distinct pairs apart: without it, holder "1" in branch "23" and holder
    // "12" in branch "3" would share the key "123".
    const QString cle = iu + QLatin1Char('|') + suc;
    if (!index.contains(cle)) {
      index.insert(cle, int(groupes.size()));
      groupes.append({libelle, {}});
    }
    // The later row's name stands.
    auto& g = groupes[index.value(cle)];
    g.first = libelle;
    g.second << r;
  }
  return groupes;
}

// Always rebuilds everything from the fields and keeps no widget from one drawing to the next, so
// changing a field and calling this is enough to update the page. Pointers to widgets in the list
// must not be kept across a call.
void SoldeCaisseChangePage::_dessiner() {
  soldeCaisseChangePage::vider(_liste);
  if (_chargement) {
    _pile->setCurrentIndex(0);
    return;
  }
  QWidget* fond = _liste->parentWidget();
  // The administrator sees the levels and everyone's balances in place of this personal card.
  if (!_ctx.admin()) _liste->addWidget(_mesSoldesCard(fond));
  _liste->addWidget(_actionsRow(fond));
  if (_ctx.admin()) {
    _liste->addWidget(_carteOuEstArgent(fond));
    _liste->addWidget(
        soldeCaisseChangePage::gras(QStringLiteral("Soldes par caissier / succursale"), fond, 15));
    _liste->addWidget(_soldesAdmin(fond));
  }
  _liste->addStretch();
  _pile->setCurrentIndex(1);
}

QWidget* SoldeCaisseChangePage::_mesSoldesCard(QWidget* parent) {
  auto* carte = carte::cadre(parent, QStringLiteral("mesSoldes"));
  auto* l = disposition::colonne(carte, {16, 12, 16, 12});
  l->addWidget(soldeCaisseChangePage::gras(QStringLiteral("👛 Mon solde — ") + _ctx.nom, carte, 15));
  QStringList puces;
  // A user's rows are recognised by comparing the holder id with the e-mail address, so in this
  // ledger a user's holder id is the e-mail. The comparison is exact, letter case included.
  for (const Row& r : _soldes)
    if (enTexte::champ(r, "caissier_iu") == _ctx.email)
      puces << montants::formatMontantDocument(SoldeCaisseChange::toDouble(r.value(QStringLiteral("solde"))),
                                               enTexte::champ(r, "devise"));
  if (puces.isEmpty()) {
    auto* vide = libelle::simple(QStringLiteral("Aucun solde pour le moment"), carte, "discret");
    vide->setObjectName(QStringLiteral("videSoldes"));
    l->addWidget(vide);
  } else {
    l->addWidget(soldeCaisseChangePage::puces(carte, puces));
  }
  return carte;
}

QWidget* SoldeCaisseChangePage::_soldesAdmin(QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("soldesCaissiers"));
  auto* l = disposition::colonne(w, {}, 8);
  if (_soldes.isEmpty()) {
    auto* vide = libelle::simple(QStringLiteral("Aucun solde enregistré"), w, "discret");
    vide->setObjectName(QStringLiteral("videSoldes"));
    l->addWidget(vide);
    return w;
  }
  // The naming function is handed in, so the grouping itself does not depend on the page's state.
  for (const auto& [libelle, lignes] :
       groupesSoldes(_soldes, [this](const QString& id) { return _nomSuccursale(id); })) {
    auto* carte = carte::cadre(w, QStringLiteral("carteCaissier"));
    auto* lc = disposition::ligne(carte, {14, 10, 14, 10});
    lc->addWidget(libelle::simple(QStringLiteral("👤"), carte));
    auto* col = new QVBoxLayout;
    auto* titre = soldeCaisseChangePage::gras(libelle, carte);
    titre->setObjectName(QStringLiteral("libelleCaissier"));
    col->addWidget(titre);
    QStringList puces;
    for (const Row& r : lignes)
      puces << montants::formatMontantDocument(SoldeCaisseChange::toDouble(r.value(QStringLiteral("solde"))),
                                               enTexte::champ(r, "devise"));
    col->addWidget(soldeCaisseChangePage::puces(carte, puces));
    lc->addLayout(col, 1);
    l->addWidget(carte);
  }
  return w;
}

QWidget* SoldeCaisseChangePage::_carteOuEstArgent(QWidget* parent) {
  // The invitation shows only while there is neither capital nor any bank balance. A bank movement
  // recorded without capital is enough to bring the full card, as its amount would otherwise be
  // hidden.
  if (!_niveaux.capital && _niveaux.banque.isEmpty()) {
    auto* carte = new soldeCaisseChangePage::Tap(parent, [this] { _openCapitalForm(); });
    carte->setObjectName(QStringLiteral("carteCapitalDepart"));
    carte->setProperty("role", "carte");
    auto* l = disposition::ligne(carte, {16, 12, 16, 12});
    l->addWidget(libelle::simple(QStringLiteral("🏦"), carte));
    auto* col = new QVBoxLayout;
    col->addWidget(soldeCaisseChangePage::gras(QStringLiteral("Capital de départ"), carte, 15));
    auto* texte =
        libelle::simple(QStringLiteral("Pour un bureau agréé : enregistrez le capital déposé en banque. Vous "
                                       "pourrez ensuite en retirer vers vos agences et y redéposer."),
                        carte, "discret");
    texte->setWordWrap(true);
    col->addWidget(texte);
    l->addLayout(col, 1);
    l->addWidget(libelle::simple(QStringLiteral("➕"), carte));
    return carte;
  }
  auto* carte = carte::cadre(parent, QStringLiteral("carteOuEstArgent"));
  auto* l = disposition::colonne(carte, {16, 12, 16, 12}, 8);
  auto* entete = new QHBoxLayout;
  entete->addWidget(soldeCaisseChangePage::gras(QStringLiteral("🏦 Où est votre argent"), carte, 15), 1);
  auto* ajouter = bouton::outil(QStringLiteral("➕"), QStringLiteral("Capital, retrait ou dépôt"), carte,
                                QStringLiteral("menuBanque"), "icone");
  ajouter->setAccessibleName(QStringLiteral("Capital, retrait ou dépôt"));
  connect(ajouter, &QToolButton::clicked, this, [this] { _openBanqueMenu(); });
  entete->addWidget(ajouter);
  l->addLayout(entete);

  // The bank is handled as a holder with a reserved id, so the same history sheet serves it as
  // serves a cashier.
  auto* banque = new soldeCaisseChangePage::Tap(carte, [this] {
    _ouvrirHistoriqueDetenteur(SoldeCaisseChange::kBanque, QStringLiteral("Opérations bancaires"));
  });
  banque->setObjectName(QStringLiteral("enBanque"));
  // The selector by object name limits the tint to this frame; a bare rule would be inherited by
  // the labels inside and paint the translucent colour over itself.
  banque->setStyleSheet(
      QStringLiteral("#enBanque { background: rgba(0, 32, 96, 0.10); border-radius: 8px; }"));
  auto* lb = disposition::ligne(banque, {12, 8, 12, 8});
  auto* cb = new QVBoxLayout;
  cb->addWidget(libelle::simple(QStringLiteral("En banque"), banque, "discret"));
  auto* montantBanque = soldeCaisseChangePage::gras(SoldeCaisseChange::montants(_niveaux.banque), banque);
  montantBanque->setObjectName(QStringLiteral("montantBanque"));
  cb->addWidget(montantBanque);
  lb->addLayout(cb, 1);
  lb->addWidget(libelle::simple(QStringLiteral("🕘"), banque));
  l->addWidget(banque);

  l->addWidget(soldeCaisseChangePage::gras(QStringLiteral("Dans les agences"), carte));
  if (_niveaux.agences.isEmpty()) {
    auto* rien =
        libelle::simple(QStringLiteral("Rien n'a encore été retiré vers une agence."), carte, "discret");
    rien->setObjectName(QStringLiteral("rienEnAgence"));
    l->addWidget(rien);
  }
  // Stored so that resizeEvent() can tell whether a new width calls for the other arrangement. The
  // 64 taken off stands for the room that is not available to a line.
  _large = width() - 64 >= 520;
  const bool large = _large;
  for (const auto& [id, montantsAgence] : _niveaux.agences) {
    const bool ouverte = id == _agenceOuverte;
    // The initialised capture makes a copy of the id. The loop variable refers into _niveaux,
    // which the next load replaces while the line may still be on screen.
    auto* ligne = new soldeCaisseChangePage::Tap(
        carte, [this, id = id] { lancerTache(_ouvrirAgence(id), QStringLiteral("Agence")); });
    ligne->setObjectName(QStringLiteral("agence_") + id);
    // With enough width the name and the amounts share one line; otherwise the amounts go below
    // the name, so several currencies still fit.
    QBoxLayout* la = large ? static_cast<QBoxLayout*>(new QHBoxLayout(ligne)) : new QVBoxLayout(ligne);
    la->setContentsMargins(4, 6, 4, 6);
    auto* nom =
        libelle::simple((ouverte ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + _nomSuccursale(id), ligne);
    la->addWidget(nom, 1);
    la->addWidget(libelle::simple(SoldeCaisseChange::montants(montantsAgence), ligne));
    l->addWidget(ligne);
    if (ouverte) {
      if (_detenteursOuverts.isEmpty()) {
        auto* aucun = libelle::simple(QStringLiteral("Aucun détenteur"), carte, "discret");
        aucun->setObjectName(QStringLiteral("aucunDetenteur"));
        aucun->setContentsMargins(28, 0, 0, 0);
        l->addWidget(aucun);
      }
      // as_const keeps the loop from detaching the shared list, which would copy it for a plain
      // read.
      for (const DetenteurAgence& d : std::as_const(_detenteursOuverts)) {
        // The holder is copied into the handler, because closing the agency clears the list it
        // comes from.
        auto* h = new soldeCaisseChangePage::Tap(
            carte, [this, d, id = id] { _ouvrirHistoriqueDetenteur(d.iu, d.libelle(), id); });
        h->setObjectName(QStringLiteral("detenteur"));
        auto* lh = disposition::ligne(h, {28, 4, 4, 4});
        lh->addWidget(libelle::simple(QStringLiteral("👤 ") + d.libelle(), h), 1);
        auto* m = libelle::simple(SoldeCaisseChange::montants(d.soldes), h);
        m->setStyleSheet(QStringLiteral("font-weight: 600;"));
        lh->addWidget(m);
        lh->addWidget(libelle::simple(QStringLiteral("🕘"), h));
        l->addWidget(h);
      }
    }
    auto* filet = new QFrame(carte);
    filet->setFrameShape(QFrame::HLine);
    filet->setProperty("role", "filet");
    l->addWidget(filet);
  }
  return carte;
}

QWidget* SoldeCaisseChangePage::_actionsRow(QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("actions"));
  auto* l = disposition::ligne(w, {}, 10);
  // Inside this method the name hides the namespace of the same name, so the shared button helpers
  // cannot be called unqualified by mistake below this point. The page size does not alter a
  // button: each is 150 wide.
  const auto bouton = [&](const char* nom, const QString& libelle, const QString& icone,
                          const QColor& couleur, std::function<void()> action) {
    auto* b = new QPushButton(icone + QLatin1Char(' ') + libelle, w);
    b->setObjectName(QString::fromLatin1(nom));
    b->setAccessibleName(libelle);
    b->setFixedWidth(150);
    b->setMinimumHeight(40);
    // Removing the border also removes the usual focus mark, hence the separate focus rule for
    // keyboard users.
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border-radius: 8px; border: none; "
                       "font-weight: 600; } QPushButton:focus { border: 2px solid palette(highlight); }")
            .arg(couleur.name()));
    connect(b, &QPushButton::clicked, this, std::move(action));
    l->addWidget(b);
  };
  // Opening balances and allocations are offered to the administrator alone, while restitution and
  // report are open to all users.
  if (_ctx.admin()) {
    bouton("soldeInitial", QStringLiteral("Solde initial"), QStringLiteral("🐖"),
           soldeCaisseChangePage::kIndigo, [this] { _openInitialForm(); });
    bouton("dotation", QStringLiteral("Dotation"), QStringLiteral("⑂"), soldeCaisseChangePage::kViolet,
           [this] { _openDispatchForm(); });
  }
  bouton("restitution", QStringLiteral("Restitution"), QStringLiteral("↶"), soldeCaisseChangePage::kOrange,
         [this] { _openRestitutionForm(); });
  bouton("rapport", QStringLiteral("Rapport"), QStringLiteral("📄"), soldeCaisseChangePage::kGrisBleu,
         [this] { _openReportConfig(); });
  l->addStretch();
  return w;
}

// ---- holder history ----

void SoldeCaisseChangePage::_ouvrirHistoriqueDetenteur(const QString& iu, const QString& titre,
                                                       const QString& idSuc) {
  // The -1 keeps the layout's usual spacing and the false leaves out the rule under the filter
  // bar. The context is copied when the sheet opens, so its reads stay on the same user and mode
  // even if the page reloads behind it. Rows here cannot be changed, so the reload handle given to
  // the row builder goes unused.
  _ouvrirFeuilleHistorique(
      {QStringLiteral("historiqueDetenteur"),
       (iu == SoldeCaisseChange::kBanque ? QStringLiteral("🏦 ") : QStringLiteral("👤 ")) + titre,
       QStringLiteral("filtreDetenteur"), QStringLiteral("Libellé, type, devise..."),
       QStringLiteral("Aucun mouvement sur cette période"), QStringLiteral("Historique du détenteur"), -1,
       false,
       [ctx = _ctx, iu, idSuc](const FiltrePeriode& f) {
         return SoldeCaisseChange::mouvementsDetenteur(ctx, f.bornes(), iu, idSuc, f.recherche());
       },
       [](QVBoxLayout* z, QWidget* parent, const Row& r, const std::weak_ptr<std::function<void()>>&) {
         z->addWidget(soldeCaisseChangePage::ligneMouvement(parent, r));
         auto* filet = new QFrame(parent);
         filet->setFrameShape(QFrame::HLine);
         filet->setProperty("role", "filet");
         z->addWidget(filet);
       }});
}

void SoldeCaisseChangePage::_ouvrirFeuilleHistorique(FeuilleHistoriqueCaisse h) {
  // The sheet frees itself when closed, so from here on it is followed through a QPointer and no
  // member of the page keeps it.
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col = feuilleSaisie::charpente(d, h.nom, h.titre);
  QWidget* contenu = col->parentWidget();
  auto* zone = new QVBoxLayout;
  if (h.ecart >= 0) zone->setSpacing(h.ecart);
  // Shared by the filter bar, the reload function and any read in flight. As each holds a share,
  // the callbacks in h stay alive through a wait even when the sheet closes meanwhile.
  struct Etat {
    FiltrePeriode filtre{Periode::tout};
    int demande = 0;
    FeuilleHistoriqueCaisse h;
  };
  // h is moved away here: what needs it earlier, the frame and the spacing, must stay above, and
  // everything below has to go through etat->h.
  auto etat = std::make_shared<Etat>(Etat{FiltrePeriode{Periode::tout}, 0, std::move(h)});
  QPointer<QDialog> feuille(d);
  auto relire = std::make_shared<std::function<void()>>();
  // Held by the filter bar, so it goes with the sheet; itself it keeps only a weak hold.
  *relire = [this, feuille, zone, etat, contenu, soi = std::weak_ptr<std::function<void()>>(relire)] {
    if (!feuille) return;
    soldeCaisseChangePage::vider(zone);
    zone->addWidget(soldeCaisseChangePage::attente(contenu));
    // Typing in the search field can start a read before the former one has ended. Each takes a
    // number, and only the one matching the counter on return may fill the sheet: after reads 1, 2
    // and 3, answers 1 and 2 are ignored.
    const int n = ++etat->demande;
    lancerTache(
        [](QPointer<SoldeCaisseChangePage> page, QPointer<QDialog> f, QVBoxLayout* z, std::shared_ptr<Etat> e,
           int n, QWidget* parent, std::weak_ptr<std::function<void()>> relireFaible) -> QCoro::Task<> {
          QString erreur;
          Rows lignes;
          try {
            // The filter object is overwritten as soon as the user changes it, so a reader must
            // take its bounds and search text before it first suspends. Both readers in use do, by
            // passing them as arguments at once.
            lignes = co_await e->h.lire(e->filtre);
          } catch (const std::exception& ex) {
            erreur = texteErreur(ex);
          }
          // Must come before any use of z or parent. These are plain pointers owned by the sheet,
          // valid only while f is not null. When a newer request is running, leaving here also
          // keeps its ring in place.
          if (!page || !f || n != e->demande) co_return;
          soldeCaisseChangePage::vider(z);
          // Keeps the number of rows on the sheet itself; it is 0 after a failure as well as for
          // an empty result.
          f->setProperty("lignes", int(lignes.size()));
          if (!erreur.isEmpty()) {
            auto* l = libelle::simple(QStringLiteral("Erreur : ") + erreur, parent);
            l->setObjectName(QStringLiteral("erreurHistorique"));
            l->setWordWrap(true);
            l->setStyleSheet(QStringLiteral("color: %1;").arg(theme::kRougeErreur.name()));
            z->addWidget(l);
            co_return;
          }
          if (lignes.isEmpty()) {
            auto* l = libelle::simple(e->h.vide, parent, "discret");
            l->setObjectName(QStringLiteral("videHistorique"));
            z->addWidget(l);
          }
          // The builder receives the weak handle, so a tile with a delete button can ask for a new
          // read without keeping the closed sheet's function alive.
          for (const Row& r : lignes) e->h.ligne(z, parent, r, relireFaible);
        }(this, feuille, zone, etat, n, contenu, soi),
        etat->h.tache);
  };
  auto* barre = new BarreFiltrePeriode(
      etat->h.indication,
      [etat, relire](const FiltrePeriode& f) {
        // The new filter must be stored first, since the reload function reads it from the shared
        // state and takes no argument.
        etat->filtre = f;
        (*relire)();
      },
      contenu);
  barre->setObjectName(etat->h.nomFiltre);
  barre->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  barre->afficher(etat->filtre);
  col->addWidget(barre);
  if (etat->h.filet) {
    auto* filet = new QFrame(contenu);
    filet->setFrameShape(QFrame::HLine);
    col->addWidget(filet);
  }
  col->addLayout(zone);
  col->addStretch();
  (*relire)();
  // Nine tenths of the window's height, but no less than 360: a window of 800 gives 720, one of
  // 300 would give 270 and so gets 360.
  feuilleSaisie::ouvrir(d, std::max(360, int(window()->height() * 0.9)));
}

// ---- forms ----

QDialog* SoldeCaisseChangePage::_showFormSheet(const QString& nom, const QString& titre,
                                               const QString& succes,
                                               const std::function<void(QDialog*, QVBoxLayout*)>& champs,
                                               std::function<QCoro::Task<bool>(QDialog*)> enregistrer) {
  // Common frame of the entry forms and the report. The caller adds its fields through champs and
  // saves through enregistrer, which answers true when done, false when it has already told the
  // user why not, or throws. The dialog is returned so the caller can connect to it right away; it
  // deletes itself on closing.
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col = feuilleSaisie::charpente(d, nom, titre);
  // Called before the save button is added, so the fields stand above it. It runs once,
  // immediately; only handlers connected inside it live on with the dialog.
  champs(d, col);
  auto* valider = bouton::simple(QStringLiteral("ENREGISTRER"), col->parentWidget(), "primaire",
                                 QStringLiteral("enregistrer"), 46);
  col->addSpacing(8);
  col->addWidget(valider);
  col->addStretch();
  QPointer<QDialog> feuille(d);
  connect(valider, &QPushButton::clicked, this, [this, feuille, valider, succes, enregistrer] {
    // The mark on the sheet stops a second click or Enter from recording the same movement twice
    // while the first save is still waiting.
    if (!feuille || feuille->property("enregistrement").toBool()) return;
    feuille->setProperty("enregistrement", true);
    valider->setEnabled(false);
    valider->setText(QStringLiteral("…"));
    lancerTache(
        [](QPointer<SoldeCaisseChangePage> page, QPointer<QDialog> f, QPointer<QPushButton> b, QString succes,
           std::function<QCoro::Task<bool>(QDialog*)> action) -> QCoro::Task<> {
          bool ok = false;
          QString erreur;
          try {
            // The action is a parameter of this coroutine on purpose: it lives in the frame, so
            // the captures that the save coroutine reads after its own waits remain valid until it
            // ends.
            ok = co_await action(f);
          } catch (const FondsInsuffisantsCaisse& e) {
            // This refusal is already a full sentence meant for the user, so it is shown as it is,
            // while other failures get the "Erreur: " prefix. The handler has to stand before the
            // general one to be reached.
            erreur = e.message();
          } catch (const std::exception& e) {
            erreur = QStringLiteral("Erreur: ") + texteErreur(e);
          }
          // Unlocked whatever the outcome, so after a refusal the user can correct the entry and
          // save again in the same sheet.
          if (f) f->setProperty("enregistrement", false);
          if (b) {
            b->setEnabled(true);
            b->setText(QStringLiteral("ENREGISTRER"));
          }
          if (!page) co_return;
          if (!erreur.isEmpty()) {
            page->message(erreur, theme::kRougeErreur);
          } else if (ok) {
            // If the user closed the sheet during the save, the movement is recorded all the same,
            // so the success message and the reload take place without it. When ok is false with
            // no error text, nothing happens here and the sheet stays open.
            if (f) f->close();
            page->message(succes, theme::kVertSucces);
            co_await page->_load();
          }
        }(this, feuille, valider, succes, enregistrer),
        QStringLiteral("Solde de caisse"));
  });
  clavier::actionPrincipale(d, valider);
  feuilleSaisie::ouvrir(d, std::max(360, int(window()->height() * 0.9)));
  return d;
}

void SoldeCaisseChangePage::_openCapitalForm() {
  lancerTache(_ouvrirFormulaire(QStringLiteral("capital")), QStringLiteral("Formulaire"));
}
void SoldeCaisseChangePage::_openInitialForm() {
  lancerTache(_ouvrirFormulaire(QStringLiteral("initial")), QStringLiteral("Formulaire"));
}
void SoldeCaisseChangePage::_openDispatchForm() {
  lancerTache(_ouvrirFormulaire(QStringLiteral("dotation")), QStringLiteral("Formulaire"));
}
void SoldeCaisseChangePage::_openRestitutionForm() {
  lancerTache(_ouvrirFormulaire(QStringLiteral("restitution")), QStringLiteral("Formulaire"));
}
// A withdrawal moves money from the bank to an agency and a deposit does the opposite. The two
// share the form and differ only by this key.
void SoldeCaisseChangePage::_openMouvementBanque(bool retrait) {
  lancerTache(_ouvrirFormulaire(retrait ? QStringLiteral("retrait") : QStringLiteral("depot")),
              QStringLiteral("Formulaire"));
}

void SoldeCaisseChangePage::_openBanqueMenu() {
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col =
      feuilleSaisie::charpente(d, QStringLiteral("menuBanqueFeuille"), QStringLiteral("Banque"));
  const auto ligne = [&](const char* nom, const QString& icone, const QString& titre, const QString& sous,
                         std::function<void()> action) {
    auto* b =
        new QPushButton(icone + QStringLiteral("  ") + titre + QLatin1Char('\n') + sous, col->parentWidget());
    b->setObjectName(QString::fromLatin1(nom));
    b->setAccessibleName(titre);
    b->setMinimumHeight(56);
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px;"));
    // The menu closes before the form opens, so the two sheets are not stacked. Closing only
    // schedules the deletion, which leaves the button and its handler intact for the call that
    // follows.
    connect(b, &QPushButton::clicked, d, [d, action] {
      d->close();
      action();
    });
    col->addWidget(b);
  };
  ligne("capital", QStringLiteral("🏦"), QStringLiteral("Capital déposé en banque"),
        QStringLiteral("Le montant de départ, déposé avant l'ouverture"), [this] { _openCapitalForm(); });
  ligne("retraitBanque", QStringLiteral("⬇"), QStringLiteral("Retirer de la banque vers une agence"),
        QStringLiteral("Ce que vous retirez devient le solde de l'agence"),
        [this] { _openMouvementBanque(true); });
  ligne("depotBanque", QStringLiteral("⬆"), QStringLiteral("Déposer en banque depuis une agence"),
        QStringLiteral("Votre solde en banque remonte d'autant"), [this] { _openMouvementBanque(false); });
  col->addStretch();
  feuilleSaisie::ouvrir(d, 320);
}

// Builds the sheet of the six movement kinds, told apart by quoi: capital, retrait, depot,
// initial, dotation, restitution. It first reads what the form offers, then defines how to fill it
// and how to save it. A new kind needs its branch in the titles, the fields and the save step,
// since the last else in both titles and saving means restitution.
QCoro::Task<> SoldeCaisseChangePage::_ouvrirFormulaire(QString quoi) {
  QPointer<SoldeCaisseChangePage> self(this);
  // Stays null online, where the currencies are read without the local database.
  Executor* db = nullptr;
  if (!_ctx.enLigne) db = co_await DatabaseService::instance().database();
  if (!self) co_return;
  const QStringList devises = co_await ChangeReglages::devises(db, _ctx.idm, _ctx.enLigne);
  if (!self) co_return;
  Rows candidats;
  if (quoi == QLatin1String("dotation") || quoi == QLatin1String("restitution")) {
    const Rows users = co_await SoldeCaisseChange::chargerCaissiers(_ctx);
    if (!self) co_return;
    for (const Row& u : users) {
      // An allocation may go to anyone but the signed-in user, and a restitution only to an
      // administrator. With an administrator A and cashiers B and C, A may allocate to B or C, and
      // B may give back to A alone.
      const bool garde = quoi == QLatin1String("dotation")
                             ? enTexte::champ(u, "email") != _ctx.email
                             : enTexte::champ(u, "role") == QLatin1String("Admin");
      if (garde) candidats << u;
    }
    // Without a possible counterpart the form could not be saved, so it is not opened and the
    // reason is shown instead.
    if (candidats.isEmpty()) {
      message(quoi == QLatin1String("dotation") ? QStringLiteral("Aucun utilisateur à doter")
                                                : QStringLiteral("Aucun administrateur trouvé"),
              theme::kOrangeAvertissement);
      co_return;
    }
  }
  // The form keeps the context it was opened with. A reload of the page while it is open must not
  // change the user or branch the movement is recorded for.
  const ContexteSoldeCaisse ctx = _ctx;
  // Capital stays in the bank and touches no agency, and a restitution always uses the user's own
  // branch, so neither offers a choice.
  const bool avecSuccursale = quoi != QLatin1String("capital") && quoi != QLatin1String("restitution");
  const QString nomSuc = preference::nomSuccursale(ctx.nomSuccursale);
  QString titre, succes, aide;
  if (quoi == QLatin1String("capital")) {
    titre = QStringLiteral("Capital déposé en banque"), succes = QStringLiteral("Capital enregistré");
    aide = QStringLiteral(
        "Le capital reste EN BANQUE : il n'alimente aucune caisse. Retirez ensuite ce dont vos "
        "agences ont besoin.");
  } else if (quoi == QLatin1String("retrait")) {
    titre = QStringLiteral("Retrait de la banque"), succes = QStringLiteral("Retrait enregistré");
    aide = QStringLiteral(
        "La banque baisse, l'agence choisie monte d'autant. Le montant devient disponible pour les "
        "dotations.");
  } else if (quoi == QLatin1String("depot")) {
    titre = QStringLiteral("Dépôt en banque"), succes = QStringLiteral("Dépôt enregistré");
    aide = QStringLiteral(
        "L'agence baisse, la banque monte d'autant. Le montant doit être présent dans l'agence.");
  } else if (quoi == QLatin1String("initial")) {
    titre = QStringLiteral("Solde initial"), succes = QStringLiteral("Solde initial enregistré");
  } else if (quoi == QLatin1String("dotation")) {
    titre = QStringLiteral("Dotation à un caissier"), succes = QStringLiteral("Dotation effectuée");
  } else {
    titre = QStringLiteral("Restitution à l'administrateur"),
    succes = QStringLiteral("Restitution effectuée");
  }
  // Copies for the handlers, which outlive this coroutine; the page's own lists may be replaced
  // while the form is open.
  const Rows comptes = _comptes;
  const auto soldesComptes = _soldesComptes;
  const std::function<void(QDialog*, QVBoxLayout*)> champs = [=, this](QDialog* d, QVBoxLayout* col) {
    QWidget* c = col->parentWidget();
    // Starts at the user's own branch and is overwritten by the branch button. The save step reads
    // this property, so a form where the choice was never touched still has a branch.
    d->setProperty("idSuc", ctx.idSuc);
    if (!aide.isEmpty()) {
      auto* l = libelle::simple(aide, c, "discret");
      l->setWordWrap(true);
      col->addWidget(l);
    }
    if (avecSuccursale) {
      QPushButton* suc = soldeCaisseChangePage::boutonChamp(
          col, c, "succursale", QStringLiteral("Succursale"), QStringLiteral("🏪"));
      suc->setText(nomSuc + QStringLiteral("  ▾"));
      connect(suc, &QPushButton::clicked, d, [this, d, suc, ctx] {
        lancerTache(
            [](QPointer<SoldeCaisseChangePage> page, QPointer<QDialog> f, QPointer<QPushButton> b,
               ContexteSoldeCaisse ctx) -> QCoro::Task<> {
              const auto choix = co_await montrerChoixSuccursale(
                  QPointer<QWidget>(page.data()), &DatabaseService::instance(), ctx.idm, ctx.enLigne);
              // An empty id is refused here because a movement must belong to one branch. The
              // report's chooser accepts it, where it means all branches.
              if (!choix || choix->id.isEmpty() || !f || !b) co_return;
              f->setProperty("idSuc", choix->id);
              b->setText(choix->nom + QStringLiteral("  ▾"));
            }(this, d, suc, ctx),
            QStringLiteral("Succursale"));
      });
    }
    if (quoi == QLatin1String("dotation") || quoi == QLatin1String("restitution")) {
      const bool dot = quoi == QLatin1String("dotation");
      QComboBox* qui = soldeCaisseChangePage::liste(
          col, c, "beneficiaire",
          dot ? QStringLiteral("Caissier bénéficiaire") : QStringLiteral("Administrateur"),
          dot ? QStringLiteral("👤") : QStringLiteral("🛡"));
      // Items are added in the order of candidats and carry no data: the save step finds the
      // person by position, so sorting or filtering one without the other would pick the wrong
      // user.
      for (const Row& u : candidats)
        qui->addItem(dot ? enTexte::champ(u, "nom") + QStringLiteral(" (") + enTexte::champ(u, "role") +
                               QLatin1Char(')')
                         : enTexte::champ(u, "nom"));
    }
    // Remains null for the other kinds and when there is no treasury account; the helpers below
    // test it for that reason.
    QComboBox* compte = nullptr;
    if (quoi == QLatin1String("initial")) {
      if (comptes.isEmpty()) {
        // The dialog is handed over so that it can be closed on return. Its account list was
        // copied at opening and would not show an account created meanwhile.
        auto* invite = new soldeCaisseChangePage::Tap(
            c, [this, d] { lancerTache(_ouvrirTresorerie(d), QStringLiteral("Comptes de trésorerie")); });
        invite->setObjectName(QStringLiteral("inviteCompteTreso"));
        invite->setFrameShape(QFrame::StyledPanel);
        auto* li = new QHBoxLayout(invite);
        li->addWidget(libelle::simple(QStringLiteral("🏦"), invite));
        auto* t = libelle::simple(
            QStringLiteral("Aucun compte de trésorerie. Touchez ici pour en créer un (coffre, "
                           "banque, flottant) et suivre d'où vient l'argent de chaque caisse."),
            invite, "discret");
        t->setWordWrap(true);
        li->addWidget(t, 1);
        li->addWidget(libelle::simple(QStringLiteral("›"), invite));
        col->addWidget(invite);
      } else {
        compte = soldeCaisseChangePage::liste(col, c, "compteProvenance",
                                              QStringLiteral("Compte de provenance"), QStringLiteral("🏦"));
        compte->setPlaceholderText(QStringLiteral("Choisir"));
      }
    }
    QComboBox* devise =
        soldeCaisseChangePage::liste(col, c, "devise", QStringLiteral("Devise"), QStringLiteral("💵"));
    devise->addItems(devises);
    soldeCaisseChangePage::champDate(col, d, "date", QStringLiteral("Date"), horloge::maintenant().date());
    col->addWidget(libelle::simple(QStringLiteral("🔢 Montant"), c));
    auto* ligneMontant = new QHBoxLayout;
    auto* montant = new QLineEdit(c);
    montant->setObjectName(QStringLiteral("montant"));
    montant->setAccessibleName(QStringLiteral("Montant"));
    montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    ligneMontant->addWidget(montant, 1);
    auto* code = libelle::simple(devise->currentText(), c);
    code->setObjectName(QStringLiteral("codeDevise"));
    ligneMontant->addWidget(code);
    col->addLayout(ligneMontant);
    // Rewrites the account entries with their balance in the chosen currency, an account without
    // that currency counting as zero. clear() loses the selection, so the index is saved and put
    // back; this holds because the accounts keep their order, and -1 stays "nothing chosen".
    const auto remplirComptes = [compte, comptes, soldesComptes, devise] {
      if (!compte) return;
      const int choisi = compte->currentIndex();
      compte->clear();
      for (const Row& r : comptes) {
        const QString iu = enTexte::champ(r, "iu");
        compte->addItem(enTexte::champ(r, "nom") + QStringLiteral(" - ") +
                            montants::formatMontantDocument(
                                soldesComptes.value(iu).value(devise->currentText()), devise->currentText()),
                        iu);
      }
      compte->setCurrentIndex(choisi);
    };
    if (compte) {
      // The list must be filled before an index is set, as an index outside an empty list has no
      // effect.
      remplirComptes();
      // One account only: it is the source unless the user says otherwise.
      compte->setCurrentIndex(comptes.size() == 1 ? 0 : -1);
    }
    // Changing the currency updates both the code beside the amount and the balances in the
    // account list, so the user compares like with like.
    connect(devise, &QComboBox::currentTextChanged, d, [code, remplirComptes](const QString& t) {
      code->setText(t);
      remplirComptes();
    });
    montant->setFocus();
  };
  const std::function<QCoro::Task<bool>(QDialog*)> enregistrer = [this, quoi, ctx, candidats,
                                                                  comptes](QDialog* d) -> QCoro::Task<bool> {
    // Everything needed from the fields is read before the first wait. The sheet may be closed
    // while the ledger is written, and d is a plain pointer that must not be used after that.
    if (!d) co_return false;
    const auto montant =
        SoldeCaisseChange::lireMontant(d->findChild<QLineEdit*>(QStringLiteral("montant"))->text());
    // A refused entry, such as an empty text or an amount not above zero, shows its reason and
    // returns false, which keeps the form open with what was typed.
    if (!montant) {
      message(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), montant.refus),
              theme::kOrangeAvertissement);
      co_return false;
    }
    const QString devise = d->findChild<QComboBox*>(QStringLiteral("devise"))->currentText();
    const QString date = soldeCaisseChangePage::dateDe(d, "date");
    const QString idSuc = d->property("idSuc").toString();
    Row qui;
    // Without this list, as for capital or bank movements, the row stays empty and is not used. An
    // index of -1 is raised to 0, and value() gives an empty row instead of failing when the
    // position does not exist.
    if (auto* b = d->findChild<QComboBox*>(QStringLiteral("beneficiaire")))
      qui = candidats.value(std::max(0, b->currentIndex()));
    if (quoi == QLatin1String("capital")) {
      co_await SoldeCaisseChange::enregistrerCapital(ctx, date, devise, *montant);
    } else if (quoi == QLatin1String("retrait") || quoi == QLatin1String("depot")) {
      co_await SoldeCaisseChange::enregistrerMouvementBanque(ctx, date, devise, idSuc,
                                                             quoi == QLatin1String("retrait"), *montant);
    } else if (quoi == QLatin1String("initial")) {
      QString compteIu, compteNom;
      // The list exists only when there are accounts. Without it both strings stay empty, which
      // enregistrerInitial() takes as an opening balance with no treasury account; with it, a
      // choice is compulsory.
      if (auto* c = d->findChild<QComboBox*>(QStringLiteral("compteProvenance"))) {
        if (c->currentIndex() < 0) {
          message(QStringLiteral("Choisissez le compte de trésorerie de provenance"),
                  theme::kOrangeAvertissement);
          co_return false;
        }
        // The id comes from the item's data and not from its text, which contains a balance that
        // changes with the currency. The plain name is then looked up in the rows by that id.
        compteIu = c->currentData().toString();
        for (const Row& r : comptes)
          if (enTexte::champ(r, "iu") == compteIu) compteNom = enTexte::champ(r, "nom");
      }
      co_await SoldeCaisseChange::enregistrerInitial(ctx, compteIu, compteNom, date, devise, idSuc, *montant);
    } else if (quoi == QLatin1String("dotation")) {
      co_await SoldeCaisseChange::enregistrerDotation(ctx, date, devise, idSuc, qui, *montant);
    } else {
      // The branch is the one from the context, since this form shows no branch field.
      co_await SoldeCaisseChange::enregistrerRestitution(ctx, qui, date, devise, ctx.idSuc, *montant);
    }
    co_return true;
  };
  _showFormSheet(QStringLiteral("formulaire_") + quoi, titre, succes, champs, enregistrer);
}

// ---- report ----

void SoldeCaisseChangePage::_openReportConfig() {
  lancerTache(
      [](QPointer<SoldeCaisseChangePage> page) -> QCoro::Task<> {
        if (!page) co_return;
        const ContexteSoldeCaisse ctx = page->_ctx;
        Rows caissiers;
        // Only the administrator may choose a cashier, so the list is not read for others; they
        // report on themselves.
        if (ctx.admin()) caissiers = co_await SoldeCaisseChange::chargerCaissiers(ctx);
        if (!page) co_return;
        const QDate aujourdhui = horloge::maintenant().date();
        // Filled by the save step and read when the dialog finishes. Being still empty at that
        // point is how a cancelled sheet is told from a finished report.
        auto pdf = std::make_shared<QByteArray>();
        const QString portee = preference::nomSuccursale(ctx.nomSuccursale);
        const std::function<void(QDialog*, QVBoxLayout*)> champs = [page, ctx, caissiers, aujourdhui](
                                                                       QDialog* d, QVBoxLayout* col) {
          // The default period runs from the first of the current month to today: opened on 17
          // March, it proposes 1 March to 17 March.
          soldeCaisseChangePage::champDate(col, d, "dateDebut", QStringLiteral("Date début"),
                                           QDate(aujourdhui.year(), aujourdhui.month(), 1));
          soldeCaisseChangePage::champDate(col, d, "dateFin", QStringLiteral("Date fin"), aujourdhui);
          if (!ctx.admin()) return;
          QWidget* c = col->parentWidget();
          // An empty branch id means all branches. The scope text beside it is what the PDF
          // prints, so both properties have to be set together, as the chooser below does.
          d->setProperty("idSuc", QString());
          d->setProperty("portee", QStringLiteral("Toutes les succursales"));
          QPushButton* suc = soldeCaisseChangePage::boutonChamp(
              col, c, "succursale", QStringLiteral("Succursale"), QStringLiteral("🏪"));
          suc->setText(QStringLiteral("Toutes les succursales  ▾"));
          QObject::connect(suc, &QPushButton::clicked, d, [page, d, suc, ctx] {
            lancerTache(
                [](QPointer<SoldeCaisseChangePage> p, QPointer<QDialog> f, QPointer<QPushButton> b,
                   ContexteSoldeCaisse ctx) -> QCoro::Task<> {
                  const auto choix = co_await montrerChoixSuccursale(
                      QPointer<QWidget>(p.data()), &DatabaseService::instance(), ctx.idm, ctx.enLigne);
                  if (!choix || !f || !b) co_return;
                  f->setProperty("idSuc", choix->id);
                  f->setProperty("portee", choix->nom);
                  b->setText(choix->nom + QStringLiteral("  ▾"));
                }(page, d, suc, ctx),
                QStringLiteral("Succursale"));
          });
          QComboBox* qui = soldeCaisseChangePage::liste(col, c, "caissier", QStringLiteral("Caissier"),
                                                        QStringLiteral("👤"));
          // This entry takes position 0 and shifts the cashiers by one, which the save step
          // undoes: position 3 in the list is caissiers[2].
          qui->addItem(QStringLiteral("Tous les caissiers"));
          for (const Row& u : caissiers) qui->addItem(enTexte::champ(u, "nom"));
        };
        const std::function<QCoro::Task<bool>(QDialog*)> enregistrer =
            [page, ctx, caissiers, pdf, portee](QDialog* d) -> QCoro::Task<bool> {
          if (!d || !page) co_return false;
          const QString debut = soldeCaisseChangePage::dateDe(d, "dateDebut"),
                        fin = soldeCaisseChangePage::dateDe(d, "dateFin");
          Row choisi;
          if (auto* c = d->findChild<QComboBox*>(QStringLiteral("caissier")); c && c->currentIndex() > 0)
            choisi = caissiers.value(c->currentIndex() - 1);
          // With "all cashiers" chosen the row is empty, so its e-mail is empty too and the report
          // covers everyone. A user who is not an administrator is held to the own e-mail and
          // branch, whatever the fields.
          const QString caissier = ctx.admin() ? enTexte::champ(choisi, "email") : ctx.email;
          const QString idSuc = ctx.admin() ? d->property("idSuc").toString() : ctx.idSuc;
          const QString porteeRapport = ctx.admin() ? d->property("portee").toString() : portee;
          const DonneesRapportCaisse donnees =
              co_await SoldeCaisseChange::chargerRapport(ctx, caissier, debut, fin, idSuc);
          if (!page) co_return false;
          // An opening balance without movements is still worth a report; only when both are
          // missing does the sheet stay open so that another period can be tried.
          if (donnees.mouvements.isEmpty() && donnees.ouverture.isEmpty()) {
            page->message(QStringLiteral("Aucune donnée pour cette période"), theme::kOrangeAvertissement);
            co_return false;
          }
          const QString nomCaissier =
              ctx.admin() ? (choisi.isEmpty() ? QStringLiteral("Tous") : enTexte::champ(choisi, "nom"))
                          : ctx.nom;
          *pdf = rapportSoldeCaisse::pdf(
              donnees, {ctx.entreprise, ctx.adresse, ctx.telephone, nomCaissier, debut, fin, porteeRapport});
          page->_dernierRapport = *pdf;
          co_return true;
        };
        QDialog* d = page->_showFormSheet(QStringLiteral("rapportSolde"), QStringLiteral("Rapport de solde"),
                                          QStringLiteral("Rapport généré"), champs, enregistrer);
        // A successful save closes the sheet, which emits this signal with the PDF ready; the
        // offer to view, save or share thus appears once the form is out of the way.
        QObject::connect(d, &QDialog::finished, page, [page, pdf] {
          if (!page || pdf->isEmpty()) return;
          const QString chemin =
              rapportGenere::ecrireCopieTravail(*pdf, QStringLiteral("rapport_solde_caisse"));
          if (chemin.isEmpty()) return;
          rapportGenere::Options o;
          o.titre = QStringLiteral("Rapport généré");
          o.texte = QStringLiteral("Que souhaitez-vous faire ?");
          o.boutons = {rapportGenere::Afficher, rapportGenere::Sauvegarder, rapportGenere::Partager};
          // The handler owns a copy of the bytes because it runs later, when the user chooses to
          // save. If the page is gone by then it gives an empty path, the same answer as a failed
          // save.
          o.sauvegarde = [page, bytes = *pdf](const QString&) {
            return page ? page->enregistrerPdf(bytes) : QString();
          };
          lancerTache(rapportGenere::proposer(QPointer<QWidget>(page.data()), chemin, o),
                      QStringLiteral("Rapport de solde"));
        });
      }(this),
      QStringLiteral("Rapport de solde"));
}

// Gives the path of the written file, or an empty string after showing the reason. Callers can
// test the result alone.
QString SoldeCaisseChangePage::enregistrerPdf(const QByteArray& pdf) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  const QString chemin = dossier + QStringLiteral("/rapport_solde_caisse_") +
                         horloge::maintenant().toString(formatsDate::kFichier) + QStringLiteral(".pdf");
  QFile f(chemin);
  // The folder is tested first, as an empty one would make the path start at the root of the disk.
  // write() may store fewer bytes than asked without throwing, so the count is compared and a
  // short write is treated as a failure.
  if (dossier.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(pdf) != pdf.size()) {
    message(QStringLiteral("Erreur sauvegarde: ") +
                (dossier.isEmpty() ? QStringLiteral("dossier des documents introuvable") : f.errorString()),
            theme::kRougeErreur);
    return {};
  }
  f.close();
  message(QStringLiteral("Enregistré : ") + chemin, theme::kVertSucces);
  return chemin;
}

// ---- balances history and transfer ----

void SoldeCaisseChangePage::_showHistorySheet() {
  // Rows are spaced by 8 and a rule is drawn under the filter. Unlike the holder's sheet, this one
  // uses the page's context as it is at each read.
  _ouvrirFeuilleHistorique(
      {QStringLiteral("historiqueSoldes"), QStringLiteral("🕘 Historique des soldes"),
       QStringLiteral("filtreHistorique"), QStringLiteral("Libellé, caissier, devise..."),
       QStringLiteral("Aucune opération"), QStringLiteral("Historique des soldes"), 8, true,
       [this](const FiltrePeriode& f) {
         const BornesPeriode b = f.bornes();
         return SoldeCaisseChange::chargerHistorique(_ctx, b.borneDebut, b.borneFin, f.recherche());
       },
       [this](QVBoxLayout* z, QWidget* parent, const Row& r,
              const std::weak_ptr<std::function<void()>>& relireFaible) {
         z->addWidget(_tuileHistorique(parent, r, relireFaible));
       }});
}

// One operation of the balances history; the admin's bin deletes it and reloads the sheet.
QWidget* SoldeCaisseChangePage::_tuileHistorique(QWidget* parent, const Row& r,
                                                 const std::weak_ptr<std::function<void()>>& relireFaible) {
  // Upper case makes the comparisons below independent of how the row was stored. Types without a
  // case of their own get the grey-blue colour and the double arrow.
  const QString type = enTexte::champ(r, "type").toUpper();
  const QColor couleur = type == QLatin1String("INITIAL")           ? soldeCaisseChangePage::kIndigo
                         : type == QLatin1String("DISPATCH_OUT")    ? soldeCaisseChangePage::kViolet
                         : type == QLatin1String("RESTITUTION_OUT") ? soldeCaisseChangePage::kOrange
                                                                    : soldeCaisseChangePage::kGrisBleu;
  const QString icone = type == QLatin1String("INITIAL")           ? QStringLiteral("🐖")
                        : type == QLatin1String("DISPATCH_OUT")    ? QStringLiteral("⑂")
                        : type == QLatin1String("RESTITUTION_OUT") ? QStringLiteral("↶")
                                                                   : QStringLiteral("⇄");
  auto* tuile = carte::cadre(parent, QStringLiteral("ligneHistorique"));
  auto* lt = disposition::ligne(tuile, {12, 8, 12, 8});
  auto* badge = libelle::simple(icone, tuile);
  // A square of 36 with a corner radius of 18, half its side, comes out as a circle; changing one
  // means changing the other.
  badge->setFixedSize(36, 36);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(QStringLiteral("border-radius: 18px; color: %1; background: rgba(%2, %3, %4, 0.16);")
                           .arg(couleur.name())
                           .arg(couleur.red())
                           .arg(couleur.green())
                           .arg(couleur.blue()));
  lt->addWidget(badge);
  auto* c = new QVBoxLayout;
  c->addWidget(soldeCaisseChangePage::gras(SoldeCaisseChange::typeFr(type), tuile));
  // The type's name replaces the label only when the row has no such field at all. A field that is
  // present but empty is shown empty, unlike in ligneMouvement().
  auto* lib = libelle::simple(
      r.contains(QStringLiteral("libelle")) ? enTexte::champ(r, "libelle") : SoldeCaisseChange::typeFr(type),
      tuile);
  lib->setWordWrap(true);
  // Limits a long label to two lines plus 2 pixels: with a line spacing of 16 the height stops at
  // 34, so one wordy operation cannot stretch its tile.
  lib->setMaximumHeight(lib->fontMetrics().lineSpacing() * 2 + 2);
  c->addWidget(lib);
  auto* info =
      libelle::simple(enTexte::champ(r, "caissier_nom") + QStringLiteral(" • ") +
                          enTexte::champ(r, "date_operation") + QLatin1Char(' ') + enTexte::champ(r, "heure"),
                      tuile, "discret");
  info->setStyleSheet(QStringLiteral("font-size: 11px;"));
  c->addWidget(info);
  lt->addLayout(c, 1);
  auto* droite = new QVBoxLayout;
  const double montant = SoldeCaisseChange::toDouble(r.value(QStringLiteral("montant")));
  auto* m = libelle::simple(montants::formatMontantDocument(montant, enTexte::champ(r, "devise")), tuile);
  // The type's colour is too dark on the dark theme's cards.
  const QColor texte = theme::estSombre() ? couleur.lighter(170) : couleur;
  m->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(texte.name()));
  droite->addWidget(m, 0, Qt::AlignRight);
  // The rest of the tile is the same for everyone, and only the administrator gets the delete
  // button.
  if (_ctx.admin()) {
    auto* suppr = new QToolButton(tuile);
    suppr->setObjectName(QStringLiteral("supprimerOperation"));
    suppr->setText(QStringLiteral("🗑"));
    suppr->setProperty("role", "icone");
    suppr->setAccessibleName(QStringLiteral("Supprimer"));
    suppr->setStyleSheet(QStringLiteral("color: %1;").arg(theme::kRougeErreur.name()));
    // The row is copied into the handler, since a new read of the sheet may remove this tile and
    // its data while the confirmation is open.
    QObject::connect(
        suppr, &QToolButton::clicked, this, [page = QPointer<SoldeCaisseChangePage>(this), r, relireFaible] {
          lancerTache(
              [](QPointer<SoldeCaisseChangePage> p, Row ligne,
                 std::weak_ptr<std::function<void()>> rf) -> QCoro::Task<> {
                if (!p) co_return;
                const QString texte = QStringLiteral("« ") +
                                      SoldeCaisseChange::typeFr(enTexte::champ(ligne, "type")) +
                                      QStringLiteral(" » de ") +
                                      montants::formatMontantDocument(
                                          SoldeCaisseChange::toDouble(ligne.value(QStringLiteral("montant"))),
                                          enTexte::champ(ligne, "devise")) +
                                      QStringLiteral(
                                          ".\n\nElle sera retirée du calcul du solde. Action réservée à "
                                          "l'administrateur.");
                const bool oui = co_await questionConfirmation::demander(
                    p, QStringLiteral("confirmationSuppression"),
                    QStringLiteral("Supprimer cette opération ?"), texte, QStringLiteral("Annuler"),
                    QStringLiteral("Supprimer"));
                // Covers a refusal as well as a page closed during the question; in both cases
                // nothing has been deleted yet.
                if (!p || !oui) co_return;
                try {
                  co_await SoldeCaisseChange::supprimerOperation(p->_ctx, ligne);
                } catch (const std::exception& e) {
                  // On failure the sheet is left as it is, since the operation is still in the
                  // ledger and its tile remains correct.
                  if (p) p->message(QStringLiteral("Erreur : ") + texteErreur(e), theme::kRougeErreur);
                  co_return;
                }
                if (!p) co_return;
                // The lock fails when the sheet has been closed, and then there is nothing to read
                // again. While it succeeds, f also keeps the function alive for the length of the
                // call.
                if (auto f = rf.lock()) (*f)();
                p->message(QStringLiteral("Opération supprimée"), theme::kVertSucces);
                // Reads the balances alone and not through _load(), so the page behind the sheet
                // is updated without going back to the waiting ring.
                co_await p->_loadSoldes();
              }(page, r, relireFaible),
              QStringLiteral("Suppression caisse"));
        });
    droite->addWidget(suppr, 0, Qt::AlignRight);
  }
  lt->addLayout(droite);
  return tuile;
}

// Gives no value when the user cancels, which _transferer() takes as giving up. The dialog allows
// days from 1 January 2020 up to today.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> SoldeCaisseChangePage::_pickPeriod(QString titre) {
  if (soldeCaisseChangePage::choixPeriode) co_return soldeCaisseChangePage::choixPeriode(titre);
  co_return co_await dialogueDate::choisirPeriode(this, titre, QDate(2020, 1, 1),
                                                  horloge::maintenant().date());
}

namespace soldeCaisseChangePage {
namespace {
// Shown with show() and not exec(): the call returns at once and lets the transfer go on, while
// the modal flag blocks the page. The dialog deletes itself on closing, and the user may close it
// early, so the caller has to hold it in a QPointer.
QDialog* attenteTransfert(QWidget* page, const QString& texte) {
  auto* d = new QDialog(page);
  d->setObjectName(QStringLiteral("transfertEnCours"));
  d->setModal(true);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::ligne(d, {22, 18, 22, 18});
  l->addWidget(new Anneau(28, d));
  l->addWidget(libelle::simple(texte, d));
  d->show();
  return d;
}
}  // namespace
}  // namespace soldeCaisseChangePage

QCoro::Task<> SoldeCaisseChangePage::_importerDonnees() { return _transferer(true); }

QCoro::Task<> SoldeCaisseChangePage::_exporterDonnees() { return _transferer(false); }

// One path for both directions, which share the period choice, the waiting dialog, the summary and
// the error handling; the flag changes the call, the texts and the final reload.
QCoro::Task<> SoldeCaisseChangePage::_transferer(bool import) {
  QPointer<SoldeCaisseChangePage> self(this);
  const auto periode = co_await _pickPeriod(import ? QStringLiteral("Importer le solde de caisse")
                                                   : QStringLiteral("Exporter le solde de caisse"));
  if (!self || !periode) co_return;
  QPointer<QDialog> attente = soldeCaisseChangePage::attenteTransfert(
      this, import ? QStringLiteral("Import en cours…") : QStringLiteral("Export en cours…"));
  try {
    const QString debut = periode->first.toString(formatsDate::kJourStocke),
                  fin = periode->second.toString(formatsDate::kJourStocke);
    // Optional because an export gives no value when there is no row to send. An import always
    // gives a result, so the message about nothing to export cannot appear for it.
    std::optional<BilanTransfertCaisse> b;
    if (import)
      b = co_await SoldeCaisseChange::importer(_ctx, debut, fin);
    else
      b = co_await SoldeCaisseChange::exporter(_ctx, debut, fin);
    // Closed before the tests that may leave the coroutine, so no way out keeps the modal dialog
    // on screen; the error handler closes it for the same reason.
    if (attente) attente->close();
    if (!self) co_return;
    if (!b) {
      message(QStringLiteral("Aucune donnée à exporter sur cette période"), theme::kOrangeAvertissement);
      co_return;
    }
    message(QStringLiteral("%1 terminé : %2 ajout(s), %3 mise(s) à jour")
                .arg(import ? QStringLiteral("Import") : QStringLiteral("Export"))
                .arg(b->ajouts)
                .arg(b->misesAJour),
            theme::kVertSucces);
    // An import has changed the local ledger, so the balances, accounts and levels are read again.
    // An export leaves what the page shows unchanged.
    if (import) co_await _load();
  } catch (const std::exception& e) {
    if (attente) attente->close();
    if (self)
      message(
          (import ? QStringLiteral("Erreur import : ") : QStringLiteral("Erreur export : ")) + texteErreur(e),
          theme::kRougeErreur);
  }
}
