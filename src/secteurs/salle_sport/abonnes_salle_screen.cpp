#include "secteurs/salle_sport/abonnes_salle_screen.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace abonnesSalleScreen {
namespace {
const QString kTache = QStringLiteral("Abonnés salle");
constexpr int kHauteurCarte = 118;
constexpr int kHauteurLigne = 44;

}  // namespace
}  // namespace abonnesSalleScreen

// The shown members, replaced whole at each search: a narrowing search over thousands of rows
// costs one reset instead of a removal per run of rows.
class ModeleAbonnesSalle : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void remplacer(const Rows& lignes) {
    beginResetModel();
    _lignes = lignes;
    endResetModel();
  }
  Row ligne(int rang) const { return rang >= 0 && rang < _lignes.size() ? _lignes.at(rang) : Row(); }
  const Rows& lignes() const { return _lignes; }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(_lignes.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColonnes; }
  QVariant data(const QModelIndex& i, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    static const QStringList kEntetes{QStringLiteral("Nom"),        QStringLiteral("Téléphone"),
                                      QStringLiteral("Profession"), QStringLiteral("Accès"),
                                      QStringLiteral("Coaching"),   QStringLiteral("Actions")};
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return kEntetes.value(section);
    return QAbstractTableModel::headerData(section, o, role);
  }

 private:
  static constexpr int kColonnes = 6;
  Rows _lignes;
};

namespace abonnesSalleScreen {
namespace {

bool coache(const Row& r) { return enTexte::champ(r, "coaching") == QLatin1String("oui"); }

// A chip: the sign and the text on a light tint of its colour; gives its width.
int peindrePuce(QPainter* p, const QPoint& debut, int hauteur, const salleSport::PuceEcheance& puce,
                const QFont& police) {
  const QColor c(salleSport::couleurPuce(puce.ton, theme::estSombre()));
  const QString t = puce.signe + QStringLiteral(" ") + puce.texte;
  const QFontMetrics fm(police);
  const QRect r(debut.x(), debut.y(), fm.horizontalAdvance(t) + 18, hauteur);
  QColor fond = c;
  fond.setAlpha(34);
  p->setPen(QPen(c, 1));
  p->setBrush(fond);
  p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), hauteur / 2.0, hauteur / 2.0);
  p->setFont(police);
  p->setPen(c);
  p->drawText(r, Qt::AlignCenter, t);
  return r.width();
}

// The action buttons of a table row, left to right, in the column's rectangle.
QList<QPair<QString, QRect>> boutons(const QRect& zone, const QFont& police) {
  const QFontMetrics fm(police);
  QList<QPair<QString, QRect>> r;
  int x = zone.left() + 6;
  const int h = 28, y = zone.center().y() - h / 2 + 1;
  for (const QString& b : {QStringLiteral("Encaisser"), QStringLiteral("Historique"), QStringLiteral("QR"),
                           QStringLiteral("⋮")}) {
    const int w = fm.horizontalAdvance(b) + 20;
    r.append({b, QRect(x, y, w, h)});
    x += w + 6;
  }
  return r;
}

QRect menuCarte(const QRect& carte) { return QRect(carte.right() - 44, carte.top() + 6, 40, 36); }

class DelegueTableau : public QStyledItemDelegate {
 public:
  DelegueTableau(const AbonnesSalleScreen* ecran, const ModeleAbonnesSalle* m, QObject* parent)
      : QStyledItemDelegate(parent), _ecran(ecran), _m(m) {}
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    return {QStyledItemDelegate::sizeHint(o, i).width(), kHauteurLigne};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto& c = theme::couleurs();
    const Row a = _m->ligne(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (o.state & QStyle::State_MouseOver) p->fillRect(o.rect, c.survol);
    p->setPen(c.separateur);
    p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
    QFont f = o.font;
    const QRect zone = o.rect.adjusted(10, 0, -6, 0);
    switch (i.column()) {
      case 3:
        peindrePuce(p, QPoint(zone.left(), zone.center().y() - 13), 26,
                    AbonnesSalleScreen::_expiryChip(
                        QStringLiteral("Salle"),
                        AbonnesSalleScreen::_daysLeft(_ecran->echeance(a, QStringLiteral("ACCES")))),
                    f);
        break;
      case 4:
        if (coache(a)) {
          peindrePuce(p, QPoint(zone.left(), zone.center().y() - 13), 26,
                      AbonnesSalleScreen::_expiryChip(
                          QStringLiteral("Coaching"),
                          AbonnesSalleScreen::_daysLeft(_ecran->echeance(a, QStringLiteral("COACHING")))),
                      f);
        } else {
          p->setPen(c.discret);
          p->drawText(zone, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("—"));
        }
        break;
      case 5:
        for (const auto& [libelle, r] : abonnesSalleScreen::boutons(o.rect, f)) {
          const bool encaisser = libelle == QLatin1String("Encaisser");
          p->setPen(QPen(encaisser ? theme::kVertSucces : c.bordureChamp, 1));
          p->setBrush(encaisser ? QColor(theme::kVertSucces) : c.surface);
          p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
          QFont fb = f;
          fb.setBold(encaisser);
          p->setFont(fb);
          p->setPen(encaisser ? QColor(Qt::white) : c.lien);
          p->drawText(r, Qt::AlignCenter, libelle);
        }
        break;
      default: {
        f.setBold(i.column() == 0);
        p->setFont(f);
        p->setPen(c.texte);
        p->drawText(zone, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(i.data().toString(), Qt::ElideRight, zone.width()));
      }
    }
    if (o.state & QStyle::State_HasFocus) {
      p->setPen(QPen(c.anneau, 2));
      p->setBrush(Qt::NoBrush);
      p->drawRect(QRectF(o.rect).adjusted(1, 1, -1, -1));
    }
    p->restore();
  }

 private:
  const AbonnesSalleScreen* _ecran;
  const ModeleAbonnesSalle* _m;
};

class DelegueCartes : public QStyledItemDelegate {
 public:
  DelegueCartes(const AbonnesSalleScreen* ecran, const ModeleAbonnesSalle* m, QObject* parent)
      : QStyledItemDelegate(parent), _ecran(ecran), _m(m) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {320, abonnesSalleScreen::kHauteurCarte};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto& c = theme::couleurs();
    const Row a = _m->ligne(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect carte = o.rect.adjusted(12, 6, -12, -6);
    p->setPen(o.state & QStyle::State_HasFocus ? QPen(c.anneau, 2) : QPen(c.separateur, 1));
    p->setBrush(o.state & QStyle::State_MouseOver ? c.survol : c.surface);
    p->drawRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QString nom = enTexte::champ(a, "nom");
    const QRect badge(carte.left() + 14, carte.top() + 14, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(c.accent);
    p->drawEllipse(badge);
    QFont f = o.font;
    QFont fg = f;
    fg.setBold(true);
    fg.setPixelSize(18);
    p->setFont(fg);
    p->setPen(c.surAccent);
    p->drawText(badge, Qt::AlignCenter, nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper());
    const int x = badge.right() + 14;
    const int largeur = abonnesSalleScreen::menuCarte(carte).left() - x - 6;
    QFont fn = f;
    fn.setBold(true);
    fn.setPixelSize(16);
    const QFontMetrics mn(fn);
    const bool coach = coache(a);
    const int place = coach ? largeur - mn.horizontalAdvance(QStringLiteral("Coaching")) - 24 : largeur;
    const QString nomAffiche = mn.elidedText(nom, Qt::ElideRight, std::max(40, place));
    p->setFont(fn);
    p->setPen(c.texte);
    p->drawText(QRect(x, carte.top() + 12, largeur, 22), Qt::AlignLeft | Qt::AlignVCenter, nomAffiche);
    if (coach) {
      QFont fc = f;
      fc.setPixelSize(11);
      fc.setBold(true);
      const QFontMetrics mc(fc);
      const QRect rb(x + mn.horizontalAdvance(nomAffiche) + 8, carte.top() + 14,
                     mc.horizontalAdvance("Coaching") + 12, 18);
      p->setPen(Qt::NoPen);
      p->setBrush(c.accent);
      p->drawRoundedRect(rb, 9, 9);
      p->setFont(fc);
      p->setPen(c.surAccent);
      p->drawText(rb, Qt::AlignCenter, QStringLiteral("Coaching"));
    }
    const QString tel = enTexte::champ(a, "telephone");
    p->setFont(f);
    p->setPen(c.discret);
    p->drawText(QRect(x, carte.top() + 36, largeur, 20), Qt::AlignLeft | Qt::AlignVCenter,
                tel.isEmpty() ? QStringLiteral("Sans téléphone") : tel);
    QFont fp = f;
    fp.setPixelSize(12);
    int px = x;
    const int py = carte.top() + 66;
    px += peindrePuce(p, QPoint(px, py), 24,
                      AbonnesSalleScreen::_expiryChip(
                          QStringLiteral("Salle"),
                          AbonnesSalleScreen::_daysLeft(_ecran->echeance(a, QStringLiteral("ACCES")))),
                      fp) +
          6;
    if (coach)
      px += peindrePuce(p, QPoint(px, py), 24,
                        AbonnesSalleScreen::_expiryChip(
                            QStringLiteral("Coaching"),
                            AbonnesSalleScreen::_daysLeft(_ecran->echeance(a, QStringLiteral("COACHING")))),
                        fp) +
            6;
    const QString jour = _ecran->echeance(a, QStringLiteral("JOUR"));
    if (!jour.isEmpty())
      peindrePuce(
          p, QPoint(px, py), 24,
          AbonnesSalleScreen::_expiryChip(QStringLiteral("Jour"), AbonnesSalleScreen::_daysLeft(jour)), fp);
    QFont fm = f;
    fm.setPixelSize(20);
    fm.setBold(true);
    p->setFont(fm);
    p->setPen(c.texte);
    p->drawText(abonnesSalleScreen::menuCarte(carte), Qt::AlignCenter, QStringLiteral("⋮"));
    p->restore();
  }

 private:
  const AbonnesSalleScreen* _ecran;
  const ModeleAbonnesSalle* _m;
};

}  // namespace
}  // namespace abonnesSalleScreen

QVariant ModeleAbonnesSalle::data(const QModelIndex& i, int role) const {
  if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  const Row& a = _lignes.at(i.row());
  switch (i.column()) {
    case 0:
      return enTexte::champ(a, "nom");
    case 1:
      return enTexte::champ(a, "telephone");
    case 2:
      return enTexte::champ(a, "profession");
    default:
      return {};
  }
}

AbonnesSalleScreen::AbonnesSalleScreen(bool coachingOnly, QWidget* parent)
    : QWidget(parent), _coachingOnly(coachingOnly), _c(ContexteSalle::lire()) {
  setObjectName(QStringLiteral("AbonnesSalleScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(
      this, coachingOnly ? QStringLiteral("Abonnés coaching") : QStringLiteral("Abonnés"), &droite));
  auto* rapports = bouton::outil(QStringLiteral("Rapports PDF"), QStringLiteral("Rapports PDF"), this,
                                 QStringLiteral("rapportsPdf"));
  rapports->setAccessibleName(QStringLiteral("Rapports PDF"));
  rapports->setAutoRaise(true);
  connect(rapports, &QToolButton::clicked, this, [this] { _chooseReport(); });
  droite->addWidget(rapports);

  auto* tete = new QWidget(this);
  auto* lt = disposition::colonne(tete, {16, 10, 16, 6});
  _recherche =
      saisie::champ(tete, QStringLiteral("rechercheAbonnes"), QStringLiteral("Rechercher (nom, téléphone)"));
  _recherche->setAccessibleName(QStringLiteral("Rechercher (nom, téléphone)"));
  _recherche->setClearButtonEnabled(true);
  connect(_recherche, &QLineEdit::textChanged, this, [this] { _applyFilter(); });
  lt->addWidget(_recherche);
  racine->addWidget(tete);
  _progression = barreAttente::creer(this, QStringLiteral("chargementAbonnes"), 3);
  racine->addWidget(_progression);

  _modele = new ModeleAbonnesSalle(this);
  _pile = new QStackedWidget(this);
  _vide = libelle::simple(QStringLiteral("Aucun abonné."), _pile, "discret", QStringLiteral("aucunAbonne"));
  _vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_vide);
  _tableau = new QTableView(_pile);
  _tableau->setObjectName(QStringLiteral("tableauAbonnes"));
  _tableau->setModel(_modele);
  _tableau->setItemDelegate(new abonnesSalleScreen::DelegueTableau(this, _modele, _tableau));
  _tableau->setShowGrid(false);
  _tableau->setSelectionMode(QAbstractItemView::NoSelection);
  _tableau->setMouseTracking(true);
  _tableau->verticalHeader()->hide();
  _tableau->verticalHeader()->setDefaultSectionSize(abonnesSalleScreen::kHauteurLigne);
  _tableau->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  _tableau->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  _tableau->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _tableau->setFrameShape(QFrame::NoFrame);
  for (const auto& [col, w] : {std::pair{0, 190}, {1, 120}, {2, 130}, {3, 175}, {4, 195}, {5, 290}})
    _tableau->setColumnWidth(col, w);
  _tableau->horizontalHeader()->setStretchLastSection(true);
  _tableau->viewport()->installEventFilter(this);
  _pile->addWidget(_tableau);
  _cartes = new QListView(_pile);
  _cartes->setObjectName(QStringLiteral("cartesAbonnes"));
  _cartes->setModel(_modele);
  _cartes->setItemDelegate(new abonnesSalleScreen::DelegueCartes(this, _modele, _cartes));
  _cartes->setUniformItemSizes(true);
  _cartes->setSelectionMode(QAbstractItemView::NoSelection);
  _cartes->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _cartes->setMouseTracking(true);
  _cartes->setFrameShape(QFrame::NoFrame);
  _cartes->viewport()->installEventFilter(this);
  _pile->addWidget(_cartes);
  for (QAbstractItemView* v :
       {static_cast<QAbstractItemView*>(_tableau), static_cast<QAbstractItemView*>(_cartes)})
    connect(v, &QAbstractItemView::activated, this, [this](const QModelIndex& i) {
      if (i.isValid()) _showPaiement(_modele->ligne(i.row()));
    });
  racine->addWidget(_pile, 1);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Abonné"));
  _ajouter->setObjectName(QStringLiteral("ajouterAbonne"));
  _ajouter->setToolTip(QStringLiteral("Nouvel abonné"));
  _ajouter->setAccessibleName(QStringLiteral("Nouvel abonné"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { _showAbonneForm(); });
  clavier::retour(this);
  clavier::premierFocus(this, _recherche);
  _loading = true;
  dessiner();
  lancerTache(_fetch(), abonnesSalleScreen::kTache);
  suiviReception::suivre(this, {QStringLiteral("abonnements_salle"), QStringLiteral("abonnes_salle")},
                         [this] { return _fetch(); });
}

AbonnesSalleScreen::~AbonnesSalleScreen() = default;

QWidget* AbonnesSalleScreen::depuisArguments(const QVariantMap& args) {
  return new AbonnesSalleScreen(args.value(QStringLiteral("coachingOnly")).toBool());
}

QString AbonnesSalleScreen::echeance(const Row& abonne, const QString& categorie) const {
  return _echeances.value(enTexte::champ(abonne, "iu")).value(categorie);
}

std::optional<int> AbonnesSalleScreen::_daysLeft(const QString& echeance) {
  return salleSport::joursRestants(echeance, horloge::maintenant().date());
}

salleSport::PuceEcheance AbonnesSalleScreen::_expiryChip(const QString& libelle, std::optional<int> jours) {
  return salleSport::puceEcheance(libelle, jours);
}

bool AbonnesSalleScreen::modeTableau() const { return width() >= kLargeurTableau; }

QAbstractItemView* AbonnesSalleScreen::vue() const {
  return modeTableau() ? static_cast<QAbstractItemView*>(_tableau) : static_cast<QAbstractItemView*>(_cartes);
}

QCoro::Task<> AbonnesSalleScreen::_fetch() {
  QPointer<AbonnesSalleScreen> self(this);
  const quint64 demande = ++_demande;
  _loading = true;
  dessiner();
  Rows lignes;
  QString erreur;
  try {
    lignes = co_await SalleDonnees(_c).abonnes();
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self || demande != _demande) co_return;  // a later load shows its own answer
  if (!erreur.isEmpty()) {
    _loading = false;
    dessiner();
    Avis::erreur(QStringLiteral("Erreur de chargement : ") + erreur, Avis::kDureeLongueMs, window());
    Q_EMIT charge();
    co_return;
  }
  co_await _loadEcheances();
  if (!self || demande != _demande) co_return;
  _abonnes = std::move(lignes);
  _cles.clear();
  _cles.reserve(_abonnes.size());
  for (const Row& a : _abonnes)
    _cles << (enTexte::champ(a, "nom") + QLatin1Char('\n') + enTexte::champ(a, "telephone")).toLower();
  _loading = false;
  _applyFilter();
  Q_EMIT charge();
}

QCoro::Task<> AbonnesSalleScreen::_loadEcheances() {
  QPointer<AbonnesSalleScreen> self(this);
  salleSport::Echeances lues;
  try {
    lues = co_await SalleDonnees(_c).echeances();
  } catch (const std::exception&) {
    co_return;  // the chips keep what they showed
  }
  if (!self) co_return;
  _echeances = std::move(lues);
  // The chips are painted from the due dates: the rows themselves did not change.
  _tableau->viewport()->update();
  _cartes->viewport()->update();
}

void AbonnesSalleScreen::_applyFilter() {
  const QString q = _recherche->text().trimmed().toLower();
  _filtered.clear();
  // A typed query holds no line feed: it cannot match across the name and the telephone.
  for (int i = 0; i < _abonnes.size(); ++i) {
    const Row& a = _abonnes.at(i);
    if (_coachingOnly && !abonnesSalleScreen::coache(a)) continue;
    if (q.isEmpty() || _cles.at(i).contains(q)) _filtered << a;
  }
  dessiner();
}

void AbonnesSalleScreen::dessiner() {
  _progression->setVisible(_loading);
  if (_modele->lignes() != _filtered) _modele->remplacer(_filtered);
  _vide->setText(_loading ? QString() : QStringLiteral("Aucun abonné."));
  choisirVue();
}

void AbonnesSalleScreen::choisirVue() {
  if (_filtered.isEmpty())
    _pile->setCurrentWidget(_vide);
  else
    _pile->setCurrentWidget(vue());
}

void AbonnesSalleScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
  choisirVue();
}

bool AbonnesSalleScreen::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    if (o == _tableau->viewport()) {
      actionTableau(_tableau->indexAt(pos), pos);
      return true;
    }
    if (o == _cartes->viewport()) {
      actionCarte(_cartes->indexAt(pos), pos);
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void AbonnesSalleScreen::actionTableau(const QModelIndex& index, const QPoint& pos) {
  if (!index.isValid()) return;
  const Row a = _modele->ligne(index.row());
  if (index.column() == 5) {
    for (const auto& [libelle, r] :
         abonnesSalleScreen::boutons(_tableau->visualRect(index), _tableau->font())) {
      if (!r.contains(pos)) continue;
      if (libelle == QLatin1String("Encaisser")) _showPaiement(a);
      if (libelle == QLatin1String("Historique")) _showHistory(a);
      if (libelle == QLatin1String("QR")) _showQr(a);
      if (libelle == QStringLiteral("⋮"))
        _abonneMenu(a)->popup(_tableau->viewport()->mapToGlobal(r.bottomLeft()));
      return;
    }
    return;
  }
  _showPaiement(a);
}

void AbonnesSalleScreen::actionCarte(const QModelIndex& index, const QPoint& pos) {
  if (!index.isValid()) return;
  const Row a = _modele->ligne(index.row());
  const QRect menu = abonnesSalleScreen::menuCarte(_cartes->visualRect(index).adjusted(12, 6, -12, -6));
  if (menu.contains(pos))
    _abonneMenu(a)->popup(_cartes->viewport()->mapToGlobal(menu.bottomLeft()));
  else
    _showPaiement(a);
}

QMenu* AbonnesSalleScreen::_abonneMenu(const Row& abonne) {
  auto* m = new QMenu(this);
  m->setObjectName(QStringLiteral("menuAbonne"));
  m->setAttribute(Qt::WA_DeleteOnClose);
  m->setProperty("role", "suppression");
  const bool coach = abonnesSalleScreen::coache(abonne);
  QPointer<AbonnesSalleScreen> self(this);
  const struct {
    const char* valeur;
    const char* libelle;
  } entrees[] = {{"pay", "Encaisser abonnement"},
                 {"history", "Historique des paiements"},
                 {"qr", "QR du membre"},
                 {"tests", "Tests & évolution"},
                 {"edit", "Modifier"},
                 {"del", "Supprimer"}};
  for (const auto& e : entrees) {
    const QString valeur = QString::fromLatin1(e.valeur);
    if (valeur == QLatin1String("tests") && !coach) continue;
    m->addAction(QString::fromUtf8(e.libelle), this, [self, abonne, valeur] {
       if (!self) return;
       if (valeur == QLatin1String("pay")) self->_showPaiement(abonne);
       if (valeur == QLatin1String("history")) self->_showHistory(abonne);
       if (valeur == QLatin1String("qr")) self->_showQr(abonne);
       if (valeur == QLatin1String("tests"))
         if (auto* nav = Navigateur::de(self))
           nav->push(QStringLiteral("TestsNiveauSalleScreen"), {{QStringLiteral("abonne"), abonne}});
       if (valeur == QLatin1String("edit")) self->_showAbonneForm(abonne);
       if (valeur == QLatin1String("del"))
         lancerTache(self->_deleteAbonne(abonne), abonnesSalleScreen::kTache);
     })->setObjectName(valeur);
  }
  return m;
}

QCoro::Task<> AbonnesSalleScreen::_deleteAbonne(Row abonne) {
  QPointer<AbonnesSalleScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerSuppression"), QStringLiteral("Supprimer"),
      QStringLiteral("Supprimer ") + enTexte::champ(abonne, "nom") + QStringLiteral(" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  try {
    co_await SalleDonnees(_c).supprimerAbonne(enTexte::champ(abonne, "iu"));
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  if (!self) co_return;
  Avis::succes(QStringLiteral("Abonné supprimé."), 3000, window());
  co_await _fetch();
}
