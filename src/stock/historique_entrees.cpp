/*
 * Shows the stock movements of a period as a filterable list of painted cards, with details and
 * deletion. A change of period or branch goes through _loadEntreesForSelectedPeriod, which fills
 * _lignes from the API or the local database; _filterEntrees then narrows them into _affichees,
 * and afficher picks the page and feeds the model. Typing a search or picking a currency restarts
 * at _filterEntrees, without a new read. Coroutines hold a QPointer to the screen and test it
 * after waiting, because the screen may close meanwhile. The text _internetOnly, "oui" or not,
 * chooses between server and local base for reading, details and deletion.
 */
#include "stock/historique_entrees.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "core/abandon_hors_fil.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "stock/ecran_stock_commun.h"
#include "stock/historique_entrees_service.h"
#include "stock/mouvement_stock.h"
#include "stock/suppression_mouvement.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace stockHistoriqueEntrees {
namespace {

// A card that the Delete key "swipes" away, as a finger would on a phone.
// A movement's card with its details and delete buttons, drawn rather than built: a month holds
// tens of thousands.
class CarteMouvement : public QStyledItemDelegate {
 public:
  using Action = std::function<void(const QModelIndex&)>;
  // The delegate knows nothing of the screen: it only hands the clicked index to one of these two
  // callbacks, which the constructor of HistoriqueEntrees ties to the details and the deletion.
  CarteMouvement(Action details, Action supprimer, QObject* parent)
      : QStyledItemDelegate(parent), _details(std::move(details)), _supprimer(std::move(supprimer)) {}

  static QFont petite(const QFont& base) {
    QFont f = base;
    f.setPixelSize(11);
    return f;
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Asked for every card of the month as the view lays them out: the font's heights are kept.
    if (!_hauteurs || option.font != _police) {
      _police = option.font;
      _hauteurs = std::pair(QFontMetrics(option.font).height(), QFontMetrics(petite(option.font)).height());
    }
    const int h = _hauteurs->first;
    // The left column has three normal lines and a small one, plus a branch line when that role
    // has text. The right has three lines and 32 pixels for the buttons. With heights of 20 and
    // 13, left gives 79, or 101 with a branch, and right 98, so the card is 126 or 129 pixels high
    // once the margins are added.
    const int gauche = 3 * (h + 2) + _hauteurs->second +
                       (index.data(HistoriqueEntrees::SuccursaleRole).toString().isEmpty() ? 0 : h + 2);
    const int droite = 3 * (h + 2) + 32;
    // The 20 is the padding above and below the text (10 each) and the 8 the gap around the card
    // (4 each). paint and boutonsCarte subtract the same margins, so the three must change
    // together.
    return {0, std::max(gauche, droite) + 20 + 8};  // the view gives each card its own width
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const theme::Couleurs& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect carte = option.rect.adjusted(12, 4, -12, -4);
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p->fillPath(chemin, c.surface);
    p->setPen(QPen((option.state & QStyle::State_HasFocus) ? c.anneau : c.separateur, 1));
    p->drawPath(chemin);
    const QRect dedans = carte.adjusted(14, 10, -14, -10);
    const QFontMetrics fm(option.font);
    QFont gras = option.font;
    gras.setBold(true);
    // The rectangles come from the same function that editorEvent uses for clicks, so the buttons
    // react exactly where they are drawn.
    const auto [rDetails, rSuppr] = HistoriqueEntrees::boutonsCarte(option.rect);
    const QStringList droite{index.data(HistoriqueEntrees::OperationRole).toString(),
                             index.data(HistoriqueEntrees::PrixRole).toString(),
                             index.data(HistoriqueEntrees::TotalRole).toString()};
    // The right column is at least as wide as the two buttons and grows with its longest text. All
    // three texts are measured in bold, the font of the total, so the lighter ones fit too.
    int largeurDroite = rSuppr.right() - rDetails.left();
    for (const QString& t : droite)
      largeurDroite = std::max(largeurDroite, QFontMetrics(gras).horizontalAdvance(t));
    // The left column gets what remains after a 12 pixel gap; a long product name is cut with an
    // ellipsis instead of running into the prices.
    const int largeurGauche = dedans.width() - largeurDroite - 12;
    int y = dedans.top();
    // Draws one line at the current y, then moves y down by the font's height plus 2, the same
    // step that sizeHint counts. y is captured by reference, so successive calls stack their
    // lines.
    const auto texte = [&](const QString& t, const QFont& f, const QColor& couleur, int x, int largeur,
                           Qt::Alignment a) {
      const QFontMetrics m(f);
      p->setFont(f);
      p->setPen(couleur);
      p->drawText(QRect(x, y, largeur, m.height()), a | Qt::AlignVCenter,
                  m.elidedText(t, Qt::ElideRight, largeur));
      y += m.height() + 2;
    };
    texte(index.data().toString(), gras, c.texte, dedans.left(), largeurGauche, Qt::AlignLeft);
    texte(index.data(HistoriqueEntrees::QuantiteRole).toString(), option.font, c.texte, dedans.left(),
          largeurGauche, Qt::AlignLeft);
    texte(index.data(HistoriqueEntrees::DateRole).toString(), option.font, c.discret, dedans.left(),
          largeurGauche, Qt::AlignLeft);
    texte(index.data(HistoriqueEntrees::CodeRole).toString(), petite(option.font), c.discret, dedans.left(),
          largeurGauche, Qt::AlignLeft);
    const QString succursale = index.data(HistoriqueEntrees::SuccursaleRole).toString();
    // The line is skipped, not left blank, when there is no branch to name; sizeHint makes the
    // same test when it counts the lines.
    if (!succursale.isEmpty())
      texte(succursale, option.font, c.lien, dedans.left(), largeurGauche, Qt::AlignLeft);
    // Back to the top for the right column, which is stacked independently of the left one.
    y = dedans.top();
    const int xDroite = dedans.right() + 1 - largeurDroite;
    texte(droite.at(0), option.font, c.lien, xDroite, largeurDroite, Qt::AlignRight);
    texte(droite.at(1), option.font, c.texte, xDroite, largeurDroite, Qt::AlignRight);
    texte(droite.at(2), gras, c.texte, xDroite, largeurDroite, Qt::AlignRight);
    QPainterPath details;
    details.addRoundedRect(QRectF(rDetails).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p->setPen(QPen(c.bordureChamp, 1));
    p->drawPath(details);
    p->setFont(option.font);
    p->setPen(c.texte);
    p->drawText(rDetails, Qt::AlignCenter, QStringLiteral("ⓘ"));
    QPainterPath suppr;
    suppr.addRoundedRect(QRectF(rSuppr), 8, 8);
    p->fillPath(suppr, c.fondErreur);
    p->setFont(gras);
    p->setPen(Qt::white);
    p->drawText(rSuppr, Qt::AlignCenter, QStringLiteral("Supprimer"));
    p->restore();
  }
  // The painted buttons are not widgets, so clicks are matched by position here. Acting on the
  // release of the left button and returning true keeps the event from the default handling; a
  // click elsewhere on the card goes on to the base class.
  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      const QPoint ou = static_cast<QMouseEvent*>(e)->position().toPoint();
      const auto [rDetails, rSuppr] = HistoriqueEntrees::boutonsCarte(option.rect);
      if (rDetails.contains(ou)) {
        _details(index);
        return true;
      }
      if (rSuppr.contains(ou)) {
        _supprimer(index);
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(e, m, option, index);
  }

 private:
  Action _details, _supprimer;
  mutable QFont _police;
  mutable std::optional<std::pair<int, int>> _hauteurs;
};

// Key, then label. The key names the button's object, indexes _puces and is what periodeRapide
// receives, so renaming one means changing it there too.
const QList<QPair<QString, QString>>& puces() {
  static const QList<QPair<QString, QString>> p{{QStringLiteral("today"), QStringLiteral("Aujourd'hui")},
                                                {QStringLiteral("week"), QStringLiteral("Semaine")},
                                                {QStringLiteral("month"), QStringLiteral("Mois")},
                                                {QStringLiteral("year"), QStringLiteral("Année")}};
  return p;
}

// The details' lines: label, then column.
const QList<QPair<const char*, const char*>>& lignesDetails() {
  static const QList<QPair<const char*, const char*>> lignes{{"ID", "id"},
                                                             {"Produit", "produit"},
                                                             {"ID Produit", "id_produit"},
                                                             {"Opération", "operation"},
                                                             {"Quantité", "qte"},
                                                             {"Prix d'achat", "pa"},
                                                             {"Prix de vente", "pv"},
                                                             {"Code barre", "barcode"},
                                                             {"Date opération", "date_operation"},
                                                             {"Utilisateur", "user"},
                                                             {"Destination", "destination"},
                                                             {"Statut", "status"},
                                                             {"ID Utilisateur", "id_user"},
                                                             {"IDM", "idm"},
                                                             {"Numéro", "num"},
                                                             {"IU", "iu"},
                                                             {"ID Succursale", "id_suc"},
                                                             {"État", "etat"},
                                                             {"Fournisseur", "fournisseur"},
                                                             {"Numéro Facture", "numero_facture"},
                                                             {"Date Expiration", "date_expiration"},
                                                             {"Numéro Lot", "numero_lot"},
                                                             {"Type", "type_entree"},
                                                             {"Qte gros", "qte_gros"},
                                                             {"Qte détail", "qte_detail"},
                                                             {"Nbre dans contenant", "qte_par_gros"},
                                                             {"Utilisateur Suppression", "delete_user"},
                                                             {"Heure Suppression", "delete_time"}};
  return lignes;
}
}  // namespace
}  // namespace stockHistoriqueEntrees

HistoriqueEntrees::HistoriqueEntrees(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HistoriqueEntrees"));
  // _initializeDates: the whole current month.
  const QDate auj = horloge::maintenant().date();
  _debut = QDate(auj.year(), auj.month(), 1);
  // Going to the first of the next month and back one day gives the right end for months of any
  // length: from 1 February 2024 to 1 March, then 29 February.
  _fin = _debut.addMonths(1).addDays(-1);
  // Comes before the widgets are built, because the role decides whether the branch button exists,
  // and before the first load, which needs the identifiers.
  _loadSettings();

  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* actions = nullptr;
  racine->addWidget(ecranStock::barreTitre(this, QStringLiteral("Historique des Entrées / Sorties"),
                                           QStringLiteral(" "), &actions));
  // Looked up by object name, since barreTitre does not hand the label back. majEntete fills it
  // and does nothing if it was not found.
  _sousTitre = findChild<QLabel*>(QStringLiteral("sousTitre"));
  if (_role == QLatin1String("Admin")) {
    auto* magasin = bouton::outil(QStringLiteral("🏪"), QStringLiteral("Choisir une succursale"), this,
                                  QStringLiteral("choisirSuccursale"), "icone");
    connect(magasin, &QToolButton::clicked, this,
            [this] { lancerTache(_chooseSuccursale(), QStringLiteral("succursale de l'historique")); });
    actions->addWidget(magasin);
  }
  auto* calendrier = bouton::outil(QStringLiteral("📅"), QStringLiteral("Sélectionner la période"), this,
                                   QStringLiteral("choisirPeriode"), "icone");
  connect(calendrier, &QToolButton::clicked, this,
          [this] { lancerTache(choisirPeriode(), QStringLiteral("période de l'historique")); });
  actions->addWidget(calendrier);

  auto* corps = disposition::colonne(nullptr, {12, 10, 12, 0}, 8);
  _champRecherche = saisie::champ(this, QStringLiteral("recherche"),
                                  QStringLiteral("Rechercher par produit, date ou barcode"));
  _champRecherche->setClearButtonEnabled(true);
  _champRecherche->addAction(iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
                               const double r = t.width() * 0.3;
                               p.setRenderHint(QPainter::Antialiasing);
                               p.setPen(QPen(c, 1.6));
                               p.drawEllipse(QPointF(t.width() * 0.42, t.height() * 0.42), r, r);
                               p.drawLine(QPointF(t.width() * 0.64, t.height() * 0.64),
                                          QPointF(t.width() * 0.88, t.height() * 0.88));
                             }),
                             QLineEdit::LeadingPosition);
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    // Lower-cased once per change of the text, before _filterEntrees goes through the rows.
    _recherche = t.toLower();
    _filterEntrees();
  });
  corps->addWidget(_champRecherche);

  auto* rangee = new QWidget(this);
  rangee->setFixedHeight(40);
  auto* rl = disposition::ligne(rangee, {}, 6);
  for (const auto& [cle, libelle] : stockHistoriqueEntrees::puces()) {
    auto* b = bouton::simple(libelle, rangee, "puce", QStringLiteral("puce_") + cle);
    b->setCheckable(true);
    // Connected to clicked, which setChecked does not emit, so majPuces can update the buttons
    // without starting a load.
    connect(b, &QPushButton::clicked, this, [this, c = cle] { appliquerRapide(c); });
    rl->addWidget(b);
    _puces.insert(cle, b);
  }
  rl->addStretch();
  _choixDevise = new QComboBox(rangee);
  _choixDevise->setObjectName(QStringLiteral("devise"));
  _choixDevise->setPlaceholderText(QStringLiteral("Devise"));
  _choixDevise->setFocusPolicy(Qt::StrongFocus);
  _choixDevise->setMinimumWidth(110);
  // activated is emitted for a choice by the user only, so majDevises can refill the box without
  // filtering again. Entry 0 is "Toutes" and clears the filter.
  connect(_choixDevise, &QComboBox::activated, this, [this](int i) {
    _devise = i <= 0 ? QString() : _choixDevise->itemText(i);
    _filterEntrees();
  });
  rl->addWidget(_choixDevise);
  corps->addWidget(rangee);
  racine->addLayout(corps);

  _zone = new QStackedWidget(this);
  auto* attente = new QWidget(_zone);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  auto* vueErreur = new QWidget(_zone);
  vueErreur->setObjectName(QStringLiteral("vueErreur"));
  auto* le = new QVBoxLayout(vueErreur);
  le->addStretch();
  auto* icone = libelle::simple(QStringLiteral("⚠"), vueErreur, "titre");
  icone->setAlignment(Qt::AlignCenter);
  le->addWidget(icone);
  _texteErreur = libelle::simple(QString(), vueErreur, "erreur");
  _texteErreur->setObjectName(QStringLiteral("texteErreur"));
  _texteErreur->setAlignment(Qt::AlignCenter);
  _texteErreur->setWordWrap(true);
  le->addWidget(_texteErreur);
  auto* reessayer =
      bouton::simple(QStringLiteral("Réessayer"), vueErreur, "secondaire", QStringLiteral("reessayer"));
  connect(reessayer, &QPushButton::clicked, this,
          [this] { lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique")); });
  le->addWidget(reessayer, 0, Qt::AlignCenter);
  le->addStretch();
  auto* vide = new QWidget(_zone);
  vide->setObjectName(QStringLiteral("vide"));
  auto* lv = new QVBoxLayout(vide);
  auto* aucun =
      libelle::simple(QStringLiteral("Aucune donnée trouvée pour la période sélectionnée"), vide, "discret");
  aucun->setAlignment(Qt::AlignCenter);
  lv->addWidget(aucun);
  // Rows are identified by their "id" column, and the text of a card comes from donneesCarte each
  // time the view or the delegate asks for a role.
  _modele = new ModeleLignes(
      QStringLiteral("id"), [this](const Row& l, int, int role) { return donneesCarte(l, role); }, this);
  _vue = new QListView(_zone);
  _vue->setObjectName(QStringLiteral("listeHistorique"));
  _vue->setProperty("role", "transparent");
  _vue->setFrameShape(QFrame::NoFrame);
  _vue->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // A month holds tens of thousands of cards of two heights: laid out a batch per turn of the loop.
  _vue->setLayoutMode(QListView::Batched);
  _vue->setBatchSize(500);
  _vue->setModel(_modele);
  _vue->viewport()->setAttribute(Qt::WA_Hover);
  _vue->setItemDelegate(new stockHistoriqueEntrees::CarteMouvement(
      [this](const QModelIndex& i) {
        // The index is turned into its row at once: the coroutine works on that row, while the
        // index could point elsewhere after the list is replaced.
        lancerTache(_showDetailsModal(_modele->ligne(i.row())), QStringLiteral("détails du mouvement"));
      },
      [this](const QModelIndex& i) {
        lancerTache(_supprimerEnregistrement(_modele->ligne(i.row())),
                    QStringLiteral("suppression de mouvement"));
      },
      _vue));
  _vue->installEventFilter(this);
  // The order of these four pages is the numbering used by afficher: 0 waiting, 1 error, 2 empty,
  // 3 list.
  _zone->addWidget(attente);
  _zone->addWidget(vueErreur);
  _zone->addWidget(vide);
  _zone->addWidget(_vue);
  racine->addWidget(_zone, 1);

  // Belongs to no layout, so resizeEvent and setOccupe give it its size. resizeEvent uses it
  // without a test, hence its creation in the constructor.
  _voile = creerVoileOccupe(this);
  _voile->hide();
  clavier::premierFocus(this, _champRecherche);
  majEntete();
  majPuces();
  majDevises();
  // Starts only once the widgets exist: the load calls afficher before its first wait, and that
  // touches _zone.
  lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique"));
  suiviReception::suivre(this, {QStringLiteral("entre_sorties")},
                         [this] { return _loadEntreesForSelectedPeriod(); });
}

HistoriqueEntrees::~HistoriqueEntrees() {
  // The model lets go first, so that the month's rows are freed with the last reference, off the UI thread.
  _modele->remplacer({});
  // The filtered list is handed over with the full one because the two share rows; keeping either
  // here would leave the last reference to this thread.
  abandonnerHorsFil(std::pair(std::move(_lignes), std::move(_affichees)));
}

// Takes a copy of the preferences for the screen's life, with a missing mode counting as "non".
// _supprimerEnregistrement reads the role again instead of using this copy.
void HistoriqueEntrees::_loadSettings() {
  auto& p = PreferencesStore::instance();
  _internetOnly = p.texte(QStringLiteral("internet_only"));
  if (_internetOnly.isEmpty()) _internetOnly = QStringLiteral("non");
  _idm = p.texte(QStringLiteral("idm"));
  _role = p.texte(QStringLiteral("role"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _nomSuccursale = preference::nomSuccursale();
  qInfo().noquote() << QStringLiteral("Mode internet_only : ") + _internetOnly;
}

void HistoriqueEntrees::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(rect());
}

// An administrator sees which branch is shown, an empty _idSuc meaning all of them; other roles
// see the dates of the period. It must therefore follow a change of either.
void HistoriqueEntrees::majEntete() {
  if (!_sousTitre) return;
  if (_role == QLatin1String("Admin"))
    _sousTitre->setText(_idSuc.isEmpty() ? QStringLiteral("Toutes les succursales") : _nomSuccursale);
  else
    _sousTitre->setText(_debut.toString(formatsDate::kJour) + QStringLiteral(" - ") +
                        _fin.toString(formatsDate::kJour));
}

void HistoriqueEntrees::majPuces() {
  // A checkable button flips itself when clicked, so pressing the active one would switch it off.
  // Setting all of them from _cle puts it back, and leaves none checked when the key is "custom".
  for (auto it = _puces.cbegin(); it != _puces.cend(); ++it) it.value()->setChecked(it.key() == _cle);
}

void HistoriqueEntrees::majDevises() {
  _choixDevise->clear();
  _choixDevise->addItem(QStringLiteral("Toutes"));
  _choixDevise->addItems(_devises);
  // Index -1 shows the "Devise" placeholder rather than "Toutes" when no currency is chosen.
  // Otherwise the choice is found again by its text, since refilling the box lost its position.
  const int i = _devise.isEmpty() ? -1 : _choixDevise->findText(_devise);
  _choixDevise->setCurrentIndex(i);
  // With no currency in the loaded rows there is nothing to choose, so the box is hidden.
  _choixDevise->setVisible(!_devises.isEmpty());
}

void HistoriqueEntrees::appliquerRapide(const QString& cle) {
  // The range is computed at the click from today's date, so pressing the same button on another
  // day moves the period.
  const auto [debut, fin] = historiqueEntrees::periodeRapide(cle, horloge::maintenant().date());
  _debut = debut;
  _fin = fin;
  _cle = cle;
  majPuces();
  majEntete();
  lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique"));
}

void HistoriqueEntrees::definirPeriode(const QDate& debut, const QDate& fin) {
  _debut = debut;
  _fin = fin;
  // Matches no quick button, so majPuces unchecks them all.
  _cle = QStringLiteral("custom");
  majPuces();
  majEntete();
  lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique"));
}

// An empty id stands for all branches; the header, the request and the branch line of the cards
// all depend on it.
void HistoriqueEntrees::choisirSuccursale(const QString& id, const QString& nom) {
  _idSuc = id;
  _nomSuccursale = nom;
  majEntete();
  lancerTache(_loadEntreesForSelectedPeriod(), QStringLiteral("historique"));
}

QCoro::Task<> HistoriqueEntrees::choisirPeriode() {
  QPointer<HistoriqueEntrees> self(this);
  // The dialog opens on the current period and accepts dates from 2000 to 2100. A cancelled choice
  // comes back empty and leaves the period and the list as they are.
  const auto p = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Sélectionner la période"),
                                                       QDate(2000, 1, 1), QDate(2100, 1, 1),
                                                       QStringLiteral("Confirmer"), {_debut, _fin});
  if (self && p) definirPeriode(p->first, p->second);
}

QCoro::Task<> HistoriqueEntrees::_chooseSuccursale() {
  QPointer<HistoriqueEntrees> self(this);
  const auto c = co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _idm,
                                                 _internetOnly == QLatin1String("oui"));
  if (self && c) choisirSuccursale(c->id, c->nom);
}

namespace stockHistoriqueEntrees {
namespace {
// A month of the journal is tens of thousands of movements: read off the UI thread, with their
// currencies (gathered row by row, they held it for tens of ms). Not a coroutine: no frame holds the
// job's lambda.
QCoro::Task<std::pair<Rows, QStringList>> mouvementsSurFil(QString idm, QString idSuc, QString debut,
                                                           QString fin) {
  // Static, so it is created at the first read and shared by the screens that follow.
  static TravailleurBase lecteur;
  // The four strings are captured by copy, because the job runs after this function has returned
  // and its parameters are gone.
  return lecteur.executer([=](ConnexionSqlite& c) {
    Rows lignes = historiqueEntrees::lireLocal(c, idm, idSuc, debut, fin);
    QStringList devises = historiqueEntrees::devisesDe(lignes);
    return std::pair<Rows, QStringList>(std::move(lignes), std::move(devises));
  });
}
}  // namespace
}  // namespace stockHistoriqueEntrees

QCoro::Task<> HistoriqueEntrees::_loadEntreesForSelectedPeriod() {
  QPointer<HistoriqueEntrees> self(this);
  // Numbers the load. If the user picks "Semaine" and then "Mois" before the answer, the first
  // load wakes with 1 while _demande is 2, and drops its rows.
  const int demande = ++_demande;
  _chargement = true;
  _erreur.clear();
  afficher();
  // The dates are turned into their stored form before the first wait, so a period changed
  // meanwhile cannot mix into this request.
  const QString debut = _debut.toString(formatsDate::kJourStocke);
  const QString fin = _fin.toString(formatsDate::kJourStocke);
  Rows lignes;
  // Stays unset on the online path, which tells the end of the method to gather the currencies
  // from the rows itself.
  std::optional<QStringList> devises;
  QString erreur;
  try {
    if (_internetOnly == QLatin1String("oui")) {
      const ChampsFormulaire champs{{QStringLiteral("idm"), _idm},
                                    {QStringLiteral("id_suc"), _idSuc},
                                    {QStringLiteral("startDate"), debut},
                                    {QStringLiteral("endDate"), fin}};
      const auto a = co_await historiqueEntrees::apiCall(QStringLiteral("get_list"), champs);
      if (!self) co_return;
      // Only a list under "data" counts as an answer. An empty list is valid and leads to the
      // empty page, while a missing or different value is reported as an error.
      if (!a || a->value(QStringLiteral("data")).typeId() != QMetaType::QVariantList)
        erreur = QStringLiteral("Impossible de charger les données (API)");
      else
        for (const QVariant& v : a->value(QStringLiteral("data")).toList()) lignes << v.toMap();
    } else if (_idm.isEmpty()) {
      // The local read needs an idm, so without one it is not attempted and the error page is
      // shown.
      erreur = QStringLiteral("Identifiants manquants en mode hors ligne");
    } else {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      auto lu = co_await stockHistoriqueEntrees::mouvementsSurFil(_idm, _idSuc, debut, fin);
      if (!self) co_return;
      lignes = std::move(lu.first);
      devises = std::move(lu.second);
    }
  } catch (const std::exception& e) {
    // Only local variables are touched here, since the exception may arrive after the screen has
    // closed; the members wait for the check below.
    qWarning().noquote() << QStringLiteral("Erreur chargement : ") + texteErreur(e);
    erreur = QStringLiteral("Erreur : ") + texteErreur(e);
    lignes.clear();
  }
  if (!self || demande != _demande) co_return;
  if (!erreur.isEmpty()) lignes.clear();
  _erreur = erreur;
  _devises = devises && erreur.isEmpty() ? *devises : historiqueEntrees::devisesDe(lignes);
  // A currency absent from the new rows is dropped before the box and the filter are updated.
  // Kept, it would hide every row with no entry in the box to explain it.
  if (!_devise.isEmpty() && !_devises.contains(_devise)) _devise.clear();
  _lignes = std::move(lignes);
  majDevises();
  // Must precede _filterEntrees: afficher returns to the waiting page as long as this is true.
  _chargement = false;
  ++_chargements;
  _filterEntrees();
}

// Starts again from _lignes each time, so shortening the search brings rows back. During a load it
// filters the previous rows, and afficher keeps the waiting page on top.
void HistoriqueEntrees::_filterEntrees() {
  _affichees.clear();
  for (const Row& l : _lignes)
    if (historiqueEntrees::passe(l, _recherche, _devise)) _affichees << l;
  afficher();
}

// The order of the tests gives the priority: loading, then error, then empty. Those three return
// without touching the model, so it keeps the previous cards and can match them by id when the
// reloaded rows arrive.
void HistoriqueEntrees::afficher() {
  if (_chargement) {
    _zone->setCurrentIndex(0);
    return;
  }
  if (!_erreur.isEmpty()) {
    _texteErreur->setText(_erreur);
    _zone->setCurrentIndex(1);
    return;
  }
  if (_affichees.isEmpty()) {
    _zone->setCurrentIndex(2);
    return;
  }
  // In place: the cards a new filter keeps keep the scroll and the selection.
  _modele->remplacer(_affichees);
  if (_vue->currentIndex().isValid()) _vue->scrollTo(_vue->currentIndex());
  _zone->setCurrentIndex(3);
}

// Anchors both buttons to the bottom right of the card's padding; the + 1 is there because QRect's
// right and bottom are its last pixels. For a card of 400 by 120 at (0, 0) the padding ends at 373
// and 105, so "Supprimer" is at (274, 76), 100 by 30, and the details button at (238, 76), 30 by
// 30.
std::pair<QRect, QRect> HistoriqueEntrees::boutonsCarte(const QRect& rect) {
  const QRect dedans = rect.adjusted(12, 4, -12, -4).adjusted(14, 10, -14, -10);
  const QRect supprimer(dedans.right() + 1 - 100, dedans.bottom() + 1 - 30, 100, 30);
  const QRect details(supprimer.left() - 6 - 30, supprimer.top(), 30, 30);
  return {details, supprimer};
}

bool HistoriqueEntrees::eventFilter(QObject* objet, QEvent* e) {
  // The keyboard's stand-in for swiping a card away.
  if (objet == _vue && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    const QModelIndex i = _vue->currentIndex();
    if (i.isValid()) lancerTache(glisser(_modele->ligne(i.row())), QStringLiteral("suppression glissée"));
    return true;
  }
  return QWidget::eventFilter(objet, e);
}

QVariant HistoriqueEntrees::donneesCarte(const Row& l, int role) const {
  switch (role) {
    case Qt::DisplayRole:
      return enTexte::champ(l, "produit");
    case QuantiteRole:
      return QStringLiteral("Quantité: ") + enTexte::champ(l, "qte");
    case DateRole:
      return QStringLiteral("Date: ") + enTexte::champ(l, "date_operation");
    case CodeRole:
      return enTexte::champ(l, "barcode");
    case SuccursaleRole:
      // The branch is named only when all branches are listed together and the row carries a name.
      // An empty text also tells the delegate to leave the line out.
      return _idSuc.isEmpty() && !enTexte::champ(l, "succursale").isEmpty()
                 ? QStringLiteral("🏪 ") + enTexte::champ(l, "succursale")
                 : QString();
    case OperationRole:
      return enTexte::champ(l, "operation");
    case PrixRole:
      return QStringLiteral("Prix: ") +
             montants::formatMontant(historiqueEntrees::nombre(l.value(QStringLiteral("pa"))),
                                     historiqueEntrees::rowDevise(l));
    case TotalRole:
      // Computed from the purchase price and the quantity rather than read from a column: 1500 by
      // 4 gives 6000, formatted in the row's currency.
      return QStringLiteral("Total: ") +
             montants::formatMontant(historiqueEntrees::nombre(l.value(QStringLiteral("pa"))) *
                                         historiqueEntrees::nombre(l.value(QStringLiteral("qte"))),
                                     historiqueEntrees::rowDevise(l));
    case Qt::AccessibleTextRole:
      return enTexte::champ(l, "produit") + QStringLiteral(", ") + enTexte::champ(l, "operation");
    default:
      return {};
  }
}

// The row is taken by value, since the list may be reloaded while the question is open. The role
// check and the deletion's own confirmation come later, in _supprimerEnregistrement, which the
// card's button calls directly.
QCoro::Task<> HistoriqueEntrees::glisser(Row ligne) {
  QPointer<HistoriqueEntrees> self(this);
  const bool oui = co_await ecranStock::confirmer(
      this, QStringLiteral("confirmerGlisser"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Voulez-vous vraiment supprimer cet enregistrement ?"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  co_await _supprimerEnregistrement(ligne);
}

QCoro::Task<> HistoriqueEntrees::_showDetailsModal(Row ligne) {
  QPointer<HistoriqueEntrees> self(this);
  // The row from the list is the fallback: online, it is replaced only if the server returns a map
  // under "data".
  Row montree = ligne;
  if (_internetOnly == QLatin1String("oui")) {
    const ChampsFormulaire champs{{QStringLiteral("id"), ligne.value(QStringLiteral("id")).toString()},
                                  {QStringLiteral("idm"), _idm}};
    const auto a = co_await historiqueEntrees::apiCall(QStringLiteral("get_details"), champs);
    if (!self) co_return;
    if (a && a->value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap)
      montree = a->value(QStringLiteral("data")).toMap();
  }
  montrerDetails(montree);
}

void HistoriqueEntrees::montrerDetails(const Row& montree) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("detailsMouvement"));
  d->setWindowTitle(QStringLiteral("Détails de l'enregistrement"));
  // open() returns at once, so the dialog cannot live on the stack: it is allocated here and
  // deletes itself when either button closes it.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumWidth(420);
  d->setMaximumHeight(600);
  auto* l = disposition::colonne(d, {0, 0, 0, 12});
  auto* barre = surface::fondPeint(d, "barre");
  auto* bl = disposition::ligne(barre, {16, 8, 8, 8});
  bl->addWidget(libelle::simple(QStringLiteral("Détails de l'enregistrement"), barre, "titre"), 1);
  auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), barre,
                               QStringLiteral("fermerDetails"), "icone");
  connect(fermer, &QToolButton::clicked, d, &QDialog::accept);
  bl->addWidget(fermer);
  l->addWidget(barre);
  auto* defil = defilement::zone(d);
  auto* contenu = new QWidget(defil);
  auto* f = new QFormLayout(contenu);
  f->setContentsMargins(16, 10, 16, 10);
  f->setLabelAlignment(Qt::AlignLeft);
  f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

  for (const auto& [libelle, cle] : stockHistoriqueEntrees::lignesDetails()) {
    // The loop variable named libelle does not hide the namespace of the same name: C++ ignores
    // variables when it looks up a name before "::".
    auto* lab = libelle::simple(QString::fromUtf8(libelle) + QLatin1Char(':'), contenu);
    police::gras(lab);
    const QVariant v = montree.value(QLatin1String(cle));
    // A missing or null column shows "N/A", while an empty text stays empty, so the two can be
    // told apart.
    auto* val = libelle::simple(v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("N/A"), contenu);
    val->setObjectName(QStringLiteral("valeur_") + QLatin1String(cle));
    val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    val->setTextInteractionFlags(Qt::TextSelectableByMouse);
    f->addRow(lab, val);
  }
  defil->setWidget(contenu);
  l->addWidget(defil, 1);
  auto* ok = bouton::simple(QStringLiteral("FERMER"), d, "primaire", QStringLiteral("fermer"));
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  auto* bas = disposition::ligne(nullptr, {16, 0, 16, 0});
  bas->addWidget(ok);
  l->addLayout(bas);
  d->resize(460, 600);
  clavier::premierFocus(d, ok);
  clavier::actionPrincipale(d, ok);
  poserVoile(d);
  d->open();
}

// Counts the requests because they nest: a local deletion takes the count to 1, each send raises
// it to 2 and back to 1, and the end brings it to 0. A plain flag would lift the veil after the
// first send. The count never goes below zero.
void HistoriqueEntrees::setOccupe(bool oui) {
  _occupe = std::max(0, _occupe + (oui ? 1 : -1));
  _voile->setGeometry(rect());
  _voile->setVisible(_occupe > 0);
  if (_occupe > 0) _voile->raise();
}

QCoro::Task<> HistoriqueEntrees::_supprimerEnregistrement(Row ligne) {
  QPointer<HistoriqueEntrees> self(this);
  // Read from the preferences at the moment of deletion, so a role changed since the screen opened
  // is taken into account.
  if (PreferencesStore::instance().texte(QStringLiteral("role")) != QLatin1String("Admin")) {
    Avis::info(QStringLiteral("Seul un administrateur peut supprimer"), 3000, window());
    co_return;
  }
  const bool oui = co_await ecranStock::confirmer(
      this, QStringLiteral("confirmerSuppression"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Voulez-vous vraiment supprimer cet enregistrement ?"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  // Raised only after the confirmation, so that the veil does not cover the screen while the
  // question is open.
  setOccupe(true);
  auto& p = PreferencesStore::instance();
  const QString utilisateur = p.texte(QStringLiteral("nom"));
  // Taken once, before the deletion, so one user name and one time go with it whichever path is
  // followed.
  const QString moment = horloge::maintenant().toString(formatsDate::kMomentStockeA);
  try {
    if (_internetOnly == QLatin1String("oui")) {
      co_await historiqueEntrees::supprimerEnLigne(ligne, p.texte(QStringLiteral("idm")), utilisateur,
                                                   moment);
      if (!self) co_return;
    } else {
      // The local change is made before the sends, so that they have something to transmit; the
      // movement goes first, then the product with its barcode.
      suppressionMouvement::supprimerLocal(ligne, utilisateur, moment);
      co_await envoiEntrees();
      if (!self) co_return;
      co_await envoiProduits(enTexte::champ(ligne, "barcode"));
      if (!self) co_return;
    }
    // Awaited under the veil, so the card is gone before the success message. The load shows its
    // own failure on the error page, and the message speaks of the deletion alone.
    co_await _loadEntreesForSelectedPeriod();
    if (!self) co_return;
    Avis::succes(QStringLiteral("Supprimé avec succès"), 3000, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  setOccupe(false);
}

QCoro::Task<> HistoriqueEntrees::envoiEntrees() {
  QPointer<HistoriqueEntrees> self(this);
  // Online mode has no local changes to push, so nothing is sent and the busy count is left alone.
  if (_internetOnly == QLatin1String("oui")) co_return;
  setOccupe(true);
  const ResultatEnvoiManuel r = co_await mouvementStock::envoiEntrees();
  if (!self) co_return;
  if (r.envoye()) Avis::succes(QStringLiteral("Synchronisation réussie"), 3000, window());
  setOccupe(false);
}

QCoro::Task<> HistoriqueEntrees::envoiProduits(QString barcode) {
  QPointer<HistoriqueEntrees> self(this);
  if (_internetOnly == QLatin1String("oui")) co_return;
  setOccupe(true);
  try {
    co_await historiqueEntrees::envoiProduits(barcode);
  } catch (const std::exception& e) {
    // A failure is logged and goes no further, so the deletion waiting on this send carries on to
    // its reload.
    qWarning().noquote() << QStringLiteral("Erreur envoiProduits : ") + texteErreur(e);
  }
  if (self) setOccupe(false);
}
