/*
 * Shows cash entries as painted cards that can be searched, deleted and printed, and opens the
 * form that adds new ones. Data flows from the approvisionCaisse functions through charger into
 * the model, whose list of visible indexes decides what the list view paints. Slow work runs in
 * coroutines that hold a QPointer to the page, because the page can be destroyed while they wait.
 * They share a busy counter, which montrer turns into the list, the spinner or the empty message.
 * The counter starts at 1 and initialiserEcran releases it, so the spinner shows until the context
 * and lists are read.
 */
#include "depenses/approvision_caisse_page.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <numeric>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "depenses/approvision_caisse_sheet.h"
#include "depenses/elements_depenses.h"
#include "depenses/entree_caisse_documents.h"
#include "depenses/entree_caisse_envoi.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace ed = elementsDepenses;
namespace ac = approvisionCaisse;

namespace approvisionCaissePage {
namespace {

// Card height includes the 5 px margins above and below, so two neighbouring cards stand 10 px
// apart.
constexpr int kHauteurCarte = 118;

// One painted card per entry, with its two buttons, so that long lists cost no widget per row.
class DelegueEntree : public QStyledItemDelegate {
 public:
  using Clic = std::function<void(int rang, bool supprimer)>;
  // The delegate only borrows the model, so the model must stay alive as long as the view can
  // paint or receive clicks.
  DelegueEntree(const ModeleEntreesCaisse* modele, Clic clic, QObject* parent)
      : QStyledItemDelegate(parent), _modele(modele), _clic(std::move(clic)) {}

  static QRectF carte(const QRect& r) { return QRectF(r).adjusted(2, 5, -2, -5); }
  // Both painting and hit testing take the button rectangles from here, so what is drawn and what
  // is clickable cannot drift apart. For a row 400 wide and 118 high at the origin, the card spans
  // x 2 to 398 and y 5 to 113. The print button then starts at x 290 and the delete button at x
  // 186, both at y 73, with 8 px between them.
  static QRectF bouton(const QRect& r, bool supprimer) {
    const QRectF c = carte(r);
    const double w = 96, h = 30;
    const double x = c.right() - 12 - w - (supprimer ? w + 8 : 0);
    return {x, c.bottom() - 10 - h, w, h};
  }

  // The height is the same for every row, which setUniformItemSizes on the list depends on.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return {o.rect.width(), approvisionCaissePage::kHauteurCarte};
  }

  // Reads the entry straight from the model rather than through data(), so no QVariant or text is
  // built for rows that are not on screen. The view shares one painter between rows, hence the
  // save and restore around the changes to pen, brush and font.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto& c = theme::couleurs();
    const EntreeCaisse& r = _modele->entree(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF cadre = carte(o.rect);
    p->setPen(QPen(c.separateur, 1));
    p->setBrush(c.surface);
    p->drawRoundedRect(cadre, 10, 10);
    QFont gras = o.font;
    gras.setBold(true);
    gras.setPointSizeF(o.font.pointSizeF() + 1);
    const QRectF haut = cadre.adjusted(14, 10, -14, 0);
    // When no number can be read from the stored amount, the card shows 0 in the entry's currency.
    const QString montant = montants::formatMontant(lecteurNombre::valeur(r.montant).value_or(0), r.devise);
    p->setFont(gras);
    const QFontMetricsF fg(gras);
    const double wMontant = fg.horizontalAdvance(montant);
    p->setPen(c.succes);
    p->drawText(QRectF(haut.right() - wMontant, haut.top(), wMontant, fg.height()), Qt::AlignRight, montant);
    p->setPen(c.texte);
    // The label gives way to the amount: its width is what the amount leaves, less a 12 px gap,
    // and longer text is elided.
    p->drawText(QRectF(haut.left(), haut.top(), haut.width() - wMontant - 12, fg.height()), Qt::AlignLeft,
                fg.elidedText(r.sansLibelle ? QStringLiteral("Sans libellé") : r.libelle, Qt::ElideRight,
                              haut.width() - wMontant - 12));
    p->setFont(o.font);
    p->setPen(c.discret);
    const QFontMetricsF fm(o.font);
    double y = haut.top() + fg.height() + 4;
    p->drawText(QPointF(haut.left(), y + fm.ascent()), QStringLiteral("Date: ") + r.dateOperation);
    y += fm.height() + 2;
    // The 220 px held back keep the cashier's name clear of the buttons. In the 400 px row the
    // text runs from x 16 to 164, while the delete button starts at 186.
    p->drawText(
        QPointF(haut.left(), y + fm.ascent()),
        fm.elidedText(QStringLiteral("Caissier: ") + r.nomCaissier, Qt::ElideRight, haut.width() - 220));
    for (const bool supprimer : {true, false}) {
      const QRectF b = bouton(o.rect, supprimer);
      const QColor fond = supprimer ? c.fondErreur : c.accent;
      p->setPen(Qt::NoPen);
      p->setBrush(fond);
      p->drawRoundedRect(b, 6, 6);
      p->setPen(supprimer ? QColor(Qt::white) : c.surAccent);
      p->drawText(b, Qt::AlignCenter, supprimer ? QStringLiteral("Supprimer") : QStringLiteral("Imprimer"));
    }
    p->restore();
  }

  // Acts on the release of the mouse button and ignores other events. Returning true marks the
  // click as handled; a release elsewhere on the card returns false and is left to the view.
  bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    if (e->type() != QEvent::MouseButtonRelease) return false;
    const QPointF pos = static_cast<QMouseEvent*>(e)->position();
    for (const bool supprimer : {true, false})
      if (bouton(o.rect, supprimer).contains(pos)) {
        _clic(i.row(), supprimer);
        return true;
      }
    return false;
  }

 private:
  const ModeleEntreesCaisse* _modele;
  Clic _clic;
};
}  // namespace
}  // namespace approvisionCaissePage

// The search texts match the entries by position, so they must be dropped whenever the entries
// change. The visible list becomes the identity: three entries give 0, 1, 2.
void ModeleEntreesCaisse::setEntrees(QList<EntreeCaisse> entrees) {
  beginResetModel();
  _entrees = std::move(entrees);
  // Built at the first search: most openings never search.
  _textes.clear();
  _visibles.resize(_entrees.size());
  std::iota(_visibles.begin(), _visibles.end(), 0);
  endResetModel();
}

// Rows of the model are positions in _visibles, not in _entrees. If entries 0 and 2 of three
// match, _visibles is {0, 2} and row 1 resolves to entry 2.
void ModeleEntreesCaisse::filtrer(const QString& recherche) {
  beginResetModel();
  // Differing sizes mean that the texts are not built yet. This is enough because setEntrees
  // clears them, even when the new list has as many entries as the old one.
  if (!recherche.isEmpty() && _textes.size() != _entrees.size()) {
    _textes.clear();
    _textes.reserve(_entrees.size());
    for (const EntreeCaisse& e : std::as_const(_entrees)) _textes << ac::cleRecherche(e);
  }
  _visibles.clear();
  // The empty test must come first: without a search _textes may still be empty, and at(i) would
  // then be out of range.
  for (int i = 0; i < _entrees.size(); ++i)
    if (recherche.isEmpty() || _textes.at(i).contains(recherche)) _visibles << i;
  endResetModel();
}

// A flat list has no children, so a valid parent answers 0.
int ModeleEntreesCaisse::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(_visibles.size());
}

QVariant ModeleEntreesCaisse::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _visibles.size()) return {};
  if (role == LigneRole) return ligne(index.row());
  const EntreeCaisse& e = entree(index.row());
  // The cards do not use this text; it gives the row a readable form for accessibility tools and
  // for callers asking for the display role.
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
    return e.libelle + QStringLiteral(" — ") + enTexte::valeur(e.montant) + QLatin1Char(' ') + e.devise;
  return {};
}

ApprovisionCaissePage::ApprovisionCaissePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ApprovisionCaissePage"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QWidget* barre = ed::barre(this, QStringLiteral("Entrées Trésorerie"), nullptr, &droite);
  racine->addWidget(barre);
  // Shared by the bar's back button and the keyboard, so both leave the page the same way. Without
  // a navigator it does nothing.
  const auto retour = [this] {
    if (auto* n = Navigateur::de(this)) n->replace(QStringLiteral("Dashboard"));
  };
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this, retour);
  _menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menu"));
  _menu->setAccessibleName(QStringLiteral("Menu"));
  _menu->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(_menu);
  menu->setObjectName(QStringLiteral("menuEntrees"));
  // Each pair holds the text shown and the value handed to choisirMenu. The value is also the
  // action's object name, so changing it affects both the dispatch and lookups by name.
  const QPair<const char*, const char*> entrees[] = {
      {"Importer les Entrées Trésorerie", "Importer"},
      {"Exporter les Entrées Trésorerie", "Envoi"},
      {"Rapport des Entrées Trésorerie", "Rapport des Entrées Trésorerie"},
      {"Historique des Soldes Trésorerie", "Historique des Soldes"}};
  for (const auto& [texte, valeur] : entrees) {
    QAction* a = menu->addAction(QString::fromUtf8(texte));
    const QString v = QString::fromUtf8(valeur);
    a->setObjectName(v);
    connect(a, &QAction::triggered, this, [this, v] { choisirMenu(v); });
  }
  _menu->setMenu(menu);
  droite->addWidget(_menu);

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {16, 12, 16, 12}, 10);
  _champRecherche = saisie::champ(corps, QStringLiteral("recherche"),
                                  QStringLiteral("Rechercher par libellé, date, montant..."));
  _champRecherche->setClearButtonEnabled(true);
  connect(_champRecherche, &QLineEdit::textChanged, this, &ApprovisionCaissePage::setRecherche);
  col->addWidget(_champRecherche);

  // The order of addWidget matters: montrer addresses the pages by number, 0 for the list, 1 for
  // the spinner and 2 for the empty message.
  _pile = new QStackedWidget(corps);
  _modele = new ModeleEntreesCaisse(this);
  _liste = new QListView(_pile);
  _liste->setObjectName(QStringLiteral("listeEntrees"));
  _liste->setModel(_modele);
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setUniformItemSizes(true);
  _liste->setSelectionMode(QAbstractItemView::NoSelection);
  _liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _liste->setProperty("role", "transparent");
  // A view does not take ownership of its delegate, so the list is passed as its parent. The
  // callback copies the row or entry into the task, which therefore does not depend on the model's
  // later content.
  _liste->setItemDelegate(new approvisionCaissePage::DelegueEntree(
      _modele,
      [this](int rang, bool suppr) {
        // Both ligne and entree index with at(), which requires a row in range.
        if (rang < 0 || rang >= _modele->rowCount()) return;
        if (suppr)
          lancerTache(_confirmDeleteApprovisionnement(_modele->ligne(rang)),
                      QStringLiteral("Suppression entrée"));
        else
          lancerTache(imprimer(_modele->entree(rang)), QStringLiteral("Bon d'entrée"));
      },
      _liste));
  _pile->addWidget(_liste);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  auto* vide = libelle::simple(QStringLiteral("Aucune entrée caisse trouvée"), _pile, "discret",
                               QStringLiteral("vide"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _pile->setCurrentIndex(1);
  col->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  // The button belongs to no layout: it floats over the content, and resizeEvent places it.
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Nouvelle Entrée"));
  connect(_ajouter, &QPushButton::clicked, this, [this] {
    // The lambda captures nothing and takes the page as a parameter. Parameters are copied into
    // the coroutine's frame, whereas captures would live in the temporary lambda and be gone after
    // the first suspension.
    lancerTache(
        [](QPointer<ApprovisionCaissePage> p) -> QCoro::Task<> {
          if (p) co_await p->_showAddApprovisionBottomSheet();
        }(this),
        QStringLiteral("Nouvelle Entrée"));
  });

  clavier::premierFocus(this, _champRecherche);
  clavier::actionPrincipale(this, _ajouter);
  clavier::retour(this, retour);
  // Must come after the widgets are built: a QCoro task starts running at once, up to its first
  // real wait, and ends up in montrer, which uses the stack, the model and the button.
  lancerTache(initialiserEcran(), QStringLiteral("ApprovisionCaissePage"));
  suiviReception::suivre(this, {QStringLiteral("approvisionner_caisse")},
                         [this] { return _fetchApprovisionnements(); });
  suiviReception::suivre(this, {QStringLiteral("compte_tresorerie")}, [this] { return chargerModes(); });
}

ApprovisionCaissePage::~ApprovisionCaissePage() = default;

void ApprovisionCaissePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Keeps the button 24 px from the right and bottom edges. On a 1000 by 700 page, a button of 160
  // by 40 lands at 816, 636.
  _ajouter->move(width() - _ajouter->width() - 24, height() - _ajouter->height() - 24);
  _ajouter->raise();
}

// Order matters: the context comes first because the loads below take it, and the list is fetched
// last. The page is checked after each wait before its members are touched.
QCoro::Task<> ApprovisionCaissePage::initialiserEcran() {
  QPointer<ApprovisionCaissePage> self(this);
  qInfo().noquote() << QStringLiteral("Initialisation...");
  _ctx = ContexteApprovision::lire();
  qInfo().noquote() << QStringLiteral("Mode internet_only = ") +
                           (_ctx.online ? QStringLiteral("oui") : QStringLiteral("non"));
  // The local database is opened and maintained only when the context is not online. A failure
  // here is logged and the start goes on, so the list is still requested.
  if (!_ctx.online) {
    try {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      ac::entretenir();
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Entretien des entrées : ") + texteErreur(e);
    }
  }
  qInfo().noquote() << QStringLiteral("User: ") + _ctx.nom + QStringLiteral(", idm=") + _ctx.idm +
                           QStringLiteral(", idsuc=") + _ctx.idsuc;
  co_await chargerModes();
  if (!self) co_return;
  co_await ac::_loadLibelles(_ctx);
  if (!self) co_return;
  _demarre = true;
  occuper(false);
  _fetchApprovisionnements();
}

QCoro::Task<> ApprovisionCaissePage::chargerModes() {
  QPointer<ApprovisionCaissePage> self(this);
  const QStringList modes = co_await ac::chargerModesPaiement(_ctx);
  if (self) _modes = modes;
}

// Counts tasks instead of holding a flag, so overlapping work keeps the spinner up until the last
// one ends. A deletion raises it to 1 and its reload to 2; the deletion ends at 1, and only the
// end of the reload brings it back to 0. The floor at 0 keeps an extra release from upsetting
// later counts.
void ApprovisionCaissePage::occuper(bool oui) {
  _occupe = std::max(0, _occupe + (oui ? 1 : -1));
  montrer();
}

void ApprovisionCaissePage::_fetchApprovisionnements() {
  // Without both ids nothing is loaded, yet listeChargee is still emitted so that whoever waits
  // for it is not left hanging.
  if (_ctx.idm.isEmpty() || _ctx.idsuc.isEmpty()) {
    qInfo().noquote() << QStringLiteral("idm ou idsuc manquant, impossible de charger");
    montrer();
    Q_EMIT listeChargee();
    return;
  }
  lancerTache(charger(++_numeroCharge), QStringLiteral("_fetchApprovisionnements"));
}

// The number identifies this load. If load 4 is still waiting when load 5 starts, load 4 finds
// _numeroCharge at 5 and drops its result, its error message and its signal, but still releases
// its share of the busy counter.
QCoro::Task<> ApprovisionCaissePage::charger(quint64 numero) {
  QPointer<ApprovisionCaissePage> self(this);
  occuper(true);
  try {
    QList<EntreeCaisse> r = co_await ac::_fetchApprovisionnements(_ctx);
    if (!self) co_return;
    // Only the latest load fills the list.
    if (numero == _numeroCharge) {
      // The size is taken before the list is moved into the model, since it can no longer be
      // relied on afterwards.
      const qsizetype n = r.size();
      _modele->setEntrees(std::move(r));
      qInfo().noquote() << QString::number(n) + QStringLiteral(" enregistrements chargés");
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur _fetchApprovisionnements: ") + texteErreur(e);
    if (numero == _numeroCharge) ed::erreur(this, QStringLiteral("Erreur chargement: ") + texteErreur(e));
  }
  occuper(false);
  if (numero == _numeroCharge) Q_EMIT listeChargee();
}

void ApprovisionCaissePage::setRecherche(const QString& texte) {
  _recherche = texte.toLower();
  _modele->filtrer(_recherche);
  montrer();
}

void ApprovisionCaissePage::montrer() {
  // Busy wins over everything else. The row count is that of the visible rows, so a search without
  // a match shows the empty message too.
  _pile->setCurrentIndex(_occupe > 0 ? 1 : _modele->rowCount() == 0 ? 2 : 0);
  _ajouter->raise();
}

QCoro::Task<> ApprovisionCaissePage::_confirmDeleteApprovisionnement(Row ligne) {
  QPointer<ApprovisionCaissePage> self(this);
  // A row without a usable id is ignored silently, before any question is asked.
  if (!ligne.contains(QStringLiteral("id")) || ligne.value(QStringLiteral("id")).isNull()) co_return;
  const bool oui =
      co_await ed::confirmer(this, QStringLiteral("Confirmer la suppression"),
                             QStringLiteral("Voulez-vous vraiment supprimer cette entrée caisse ?"),
                             QStringLiteral("Confirmer"), true);
  if (!self || !oui) co_return;
  // Taken only after the user confirms, so the list stays visible behind the question.
  occuper(true);
  try {
    co_await ac::supprimer(_ctx, ligne.value(QStringLiteral("id")).toLongLong());
    if (!self) co_return;
    // The reload starts before this task releases the counter, so the spinner does not give way to
    // the old list in between.
    _fetchApprovisionnements();
    ed::info(this, QStringLiteral("Entrée caisse supprimée"));
  } catch (const std::exception& e) {
    if (!self) co_return;
    ed::erreur(this, QStringLiteral("Erreur: ") + texteErreur(e));
  }
  occuper(false);
}

// The entry is taken by value because a reload may replace the model's list while the voucher is
// being produced.
QCoro::Task<> ApprovisionCaissePage::imprimer(EntreeCaisse entree) {
  QPointer<ApprovisionCaissePage> self(this);
  Row ligne = ac::ligneComplete(_ctx, entree);
  // This row goes out without the invoice key, unlike the one the sheet prints right after a save.
  ligne.remove(QStringLiteral("num_facture"));
  try {
    co_await entreeCaisseDocuments::_printBonEntree(ligne);
  } catch (const std::exception& e) {
    if (self) ed::erreur(this, QStringLiteral("Erreur: ") + texteErreur(e));
  }
}

// The functions read the page's members when called, so an open sheet sees lists that arrive
// later. They hold a bare this, and the sheet checks that its screen still exists before calling
// them.
ApprovisionCaisseSheet::Lien ApprovisionCaissePage::lienFeuille() {
  return {[this] { return _ctx; },
          [this] { return _modes; },
          [this] { return _categories; },
          [this](const QString& c) { retenirCategorie(c); },
          [this] { _fetchApprovisionnements(); },
          [this] { lancerEnvois(); }};
}

QCoro::Task<ApprovisionCaisseSheet*> ApprovisionCaissePage::_showAddApprovisionBottomSheet() {
  QPointer<ApprovisionCaissePage> self(this);
  if (_feuille && _feuille->isVisible()) co_return _feuille.data();
  const QStringList c = co_await ac::_loadLibelles(_ctx);
  if (!self) co_return nullptr;
  _categories = c;
  // Checked again after the wait: two quick clicks can both pass the first test, and the second
  // must get the sheet the first one opened.
  if (_feuille && _feuille->isVisible()) co_return _feuille.data();
  _feuille = new ApprovisionCaisseSheet(this, lienFeuille());
  _feuille->ouvrir();
  co_return _feuille.data();
}

void ApprovisionCaissePage::choisirMenu(const QString& valeur) {
  auto* n = Navigateur::de(this);
  // Both values lead to the same screen and differ only in the tab: 1 for "Importer", 0 for
  // "Envoi".
  if (valeur == QLatin1String("Importer") || valeur == QLatin1String("Envoi")) {
    if (n)
      n->push(QStringLiteral("SyncStatsScreen"),
              {{QStringLiteral("initialTab"), valeur == QLatin1String("Importer") ? 1 : 0}});
  } else if (valeur == QLatin1String("Historique des Soldes")) {
    if (n) n->replace(QStringLiteral("SoldeCaisseScreen"));
  } else {
    lancerTache(rapport(), QStringLiteral("Rapport des entrées"));
  }
}

QCoro::Task<> ApprovisionCaissePage::rapport() {
  QPointer<ApprovisionCaissePage> self(this);
  const auto periode = co_await entreeCaisseDocuments::choisirPlageDates(this);
  // A cancelled choice of dates ends here, before the busy counter is touched.
  if (!self || !periode) co_return;
  occuper(true);
  co_await entreeCaisseDocuments::_openApprovisionnementReport(this, periode->first, periode->second);
  if (self) occuper(false);
}

void ApprovisionCaissePage::lancerEnvois() {
  lancerTache(envoyer(), QStringLiteral("Envois entrées caisse"));
}

QCoro::Task<> ApprovisionCaissePage::envoyer() {
  QPointer<ApprovisionCaissePage> self(this);
  // The day is read once, so both uploads cover the same date even if midnight passes during the
  // first.
  const QDate j = horloge::maintenant().date();
  occuper(true);
  const ResultatEnvoiManuel e = co_await entreeCaisseEnvoi::envoiEntreecaisse(j, j);
  if (self) {
    if (const QString m = entreeCaisseEnvoi::messageEntrees(e); !m.isEmpty()) ed::info(this, m);
    occuper(false);
  }
  if (self) occuper(true);
  // This upload is started even if the page was closed during the first one; only the messages,
  // the counter and the final signal need the page.
  const ResultatEnvoiManuel s = co_await entreeCaisseEnvoi::envoiSoldeCaisse(j, j);
  if (!self) co_return;
  if (const QString m = entreeCaisseEnvoi::messageSoldes(s); !m.isEmpty()) ed::info(this, m);
  occuper(false);
  Q_EMIT envoisTermines();
}
