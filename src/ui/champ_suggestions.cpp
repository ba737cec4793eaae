/*
 * Shows, under a text field, earlier entries that match what is typed. Each edit restarts a short
 * timer; when it runs out, the coroutine rechercher awaits the search function given by the owner,
 * filters the answer and hands it to afficherSuggestions, which fills and sizes the list. A
 * request counter ties an answer to the latest request, so a new search or fermerListe makes older
 * answers void. A custom delegate draws a suggestion on one or two lines, and the list height is
 * the sum of those rows up to a limit.
 */
#include "ui/champ_suggestions.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/horloge.h"
#include "core/taches.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/theme.h"

namespace {
constexpr int kTailleIconeSuggestion = 18;
constexpr int kMargeHorizSuggestion = 12;
constexpr int kMargeVertSuggestion = 8;
constexpr int kEcartIconeSuggestion = 12;

// Clock face with a turning arrow: an earlier entry.
QPixmap iconeHistoriqueSuggestion(const QColor& couleur, qreal ratio) {
  const int cote = qRound(kTailleIconeSuggestion * ratio);
  QPixmap image(cote, cote);
  // From here the painter works in 18 logical units whatever the ratio: at 1.5 the pixmap is 27
  // pixels wide.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = kTailleIconeSuggestion;
  QPen trait(couleur, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(trait);
  const QRectF cadran(s * 0.16, s * 0.14, s * 0.72, s * 0.72);
  // Qt counts arc angles in sixteenths of a degree: from 200 degrees, 310 clockwise, which leaves
  // a gap of 50.
  p.drawArc(cadran, 200 * 16, -310 * 16);
  // arrow head at the open end of the arc
  p.setBrush(couleur);
  p.setPen(Qt::NoPen);
  const QPointF pointe(s * 0.12, s * 0.52);
  p.drawPolygon(QPolygonF{pointe + QPointF(-s * 0.12, -s * 0.06), pointe + QPointF(s * 0.12, -s * 0.06),
                          pointe + QPointF(0, s * 0.12)});
  p.setPen(trait);
  p.drawLine(QPointF(s * 0.52, s * 0.32), QPointF(s * 0.52, s * 0.52));
  p.drawLine(QPointF(s * 0.52, s * 0.52), QPointF(s * 0.66, s * 0.62));
  return image;
}

// The text of a line on at most two lines, the second cut with an ellipsis.
QStringList lignesSuggestion(const QString& texte, const QFont& police, int largeur) {
  const QString plat = QString(texte).replace(QLatin1Char('\n'), QLatin1Char(' '));
  // A view with no width yet gets the text uncut on one line.
  if (largeur <= 0) return {plat};
  QTextLayout mise(plat, police);
  mise.beginLayout();
  QStringList lignes;
  for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
    l.setLineWidth(largeur);
    if (lignes.size() == 1) {
      // The second line takes all the remaining text, not just what the layout would put there, so
      // the ellipsis appears when something is left over.
      lignes << QFontMetrics(police).elidedText(plat.mid(l.textStart()).trimmed(), Qt::ElideRight, largeur);
      break;
    }
    lignes << plat.mid(l.textStart(), l.textLength()).trimmed();
  }
  mise.endLayout();
  if (lignes.isEmpty()) lignes << QString();
  return lignes;
}

class DelegueSuggestion : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Measures with the same wrapping as paint(). With a line spacing of 16, one line gives max(18,
  // 16) + 16 = 34 and two give 32 + 16 = 48.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int nb = lignesSuggestion(index.data().toString(), option.font, largeurTexte(option)).size();
    const int hauteur = qMax(kTailleIconeSuggestion, nb * option.fontMetrics.lineSpacing());
    return {largeurVue(option), hauteur + 2 * kMargeVertSuggestion};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    const QPalette& pal = option.palette;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
      p->fillRect(option.rect, pal.color(QPalette::AlternateBase));
    const QRect r = option.rect;
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    p->drawPixmap(r.left() + kMargeHorizSuggestion, r.top() + (r.height() - kTailleIconeSuggestion) / 2,
                  iconeHistoriqueSuggestion(theme::texteDiscret(), ratio));
    const int x = r.left() + kMargeHorizSuggestion + kTailleIconeSuggestion + kEcartIconeSuggestion;
    const QStringList lignes = lignesSuggestion(index.data().toString(), option.font, largeurTexte(option));
    const int hl = option.fontMetrics.lineSpacing();
    int y = r.top() + (r.height() - int(lignes.size()) * hl) / 2;
    p->setFont(option.font);
    p->setPen(pal.color(QPalette::Text));
    for (const QString& ligne : lignes) {
      p->drawText(QRect(x, y, r.right() - x - kMargeHorizSuggestion, hl), Qt::AlignLeft | Qt::AlignVCenter,
                  ligne);
      y += hl;
    }
    p->restore();
  }

 private:
  static int largeurVue(const QStyleOptionViewItem& option) {
    if (const auto* vue = qobject_cast<const QAbstractItemView*>(option.widget))
      return vue->viewport()->width();
    return option.rect.width();
  }
  static int largeurTexte(const QStyleOptionViewItem& option) {
    // A viewport 300 wide leaves 300 - 24 - 18 - 12 = 246 for the text.
    return largeurVue(option) - 2 * kMargeHorizSuggestion - kTailleIconeSuggestion - kEcartIconeSuggestion;
  }
};
}  // namespace

ChampSuggestions::ChampSuggestions(Recherche recherche, Decoration decoration, QWidget* parent)
    : QWidget(parent), _recherche(std::move(recherche)) {
  setObjectName(QStringLiteral("champSuggestions"));
  auto* colonne = disposition::colonne(this, {}, 0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

  if (!decoration.libelle.isEmpty()) {
    _libelle = libelle::simple(decoration.libelle, this);
    QPalette pl = _libelle->palette();
    pl.setColor(QPalette::WindowText, theme::texteDiscret());
    _libelle->setPalette(pl);
    colonne->addWidget(_libelle);
    colonne->addSpacing(4);
  }

  _champ = saisie::champ(this, QStringLiteral("champSuggestionsTexte"), decoration.indice);
  _champ->setMinimumHeight(40);
  colonne->addWidget(_champ);

  _boite = new QFrame(this);
  _boite->setObjectName(QStringLiteral("boiteSuggestions"));
  _boite->setMaximumHeight(kHauteurMaxListe);
  _boite->setProperty("role", "carte");
  auto* dansBoite = disposition::colonne(_boite, {1, 4, 1, 4});
  _liste = new QListWidget(_boite);
  _liste->setObjectName(QStringLiteral("listeSuggestions"));
  _liste->setFrameShape(QFrame::NoFrame);
  _liste->setFocusPolicy(Qt::NoFocus);  // a click must not take the focus from the field
  _liste->setMouseTracking(true);
  _liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _liste->setResizeMode(QListView::Adjust);
  _liste->setItemDelegate(new DelegueSuggestion(_liste));
  _liste->setProperty("role", "transparent");
  _liste->viewport()->installEventFilter(this);
  dansBoite->addWidget(_liste);
  colonne->addSpacing(6);
  colonne->addWidget(_boite);
  _boite->hide();

  connect(&_minuterie, &Minuterie::ecoulee, this,
          [this] { lancerTache(rechercher(_texteAttendu), QStringLiteral("Suggestions")); });
  connect(_liste, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choisir(item->text()); });
  // textEdited fires for typing but not for setText, so filling the field from choisir starts no
  // search.
  connect(_champ, &QLineEdit::textEdited, this, &ChampSuggestions::surTexteModifie);
  connect(_champ, &QLineEdit::returnPressed, this, &ChampSuggestions::fermerListe);
  _champ->installEventFilter(this);
}

// The child widgets are deleted by the QWidget destructor, after this class's members are gone, so
// the timer is stopped and the filters are taken off first.
ChampSuggestions::~ChampSuggestions() {
  _minuterie.arreter();
  _champ->removeEventFilter(this);
  _liste->viewport()->removeEventFilter(this);
}

void ChampSuggestions::surTexteModifie(const QString& texte) {
  // An empty optional differs from every string, so the next test lets a search through once the
  // choice has been edited.
  if (_dernierChoix && texte != *_dernierChoix) _dernierChoix.reset();
  // Restarting the pause means quick typing of R, Ri, Riz asks once, for Riz.
  _minuterie.arreter();
  if (!texte.trimmed().isEmpty() && texte != _dernierChoix) {
    _texteAttendu = texte;
    _minuterie.demarrer(horloge::delaiMs(kDelaiFrappeMs));
  } else {
    fermerListe();
  }
}

QCoro::Task<> ChampSuggestions::rechercher(QString texte) {
  QPointer<ChampSuggestions> self(this);
  // If request 4 is waiting and a new search or fermerListe moves the counter to 5, the answer to
  // 4 is dropped below.
  const quint64 numero = ++_numeroRequete;
  // A coroutine lambda reads its captures from the closure: the frame keeps its own copy, since the
  // field (and its copy) may be closed before the answer comes.
  const Recherche recherche = _recherche;
  QStringList reponse;
  try {
    reponse = co_await recherche(texte);
  } catch (...) {
    co_return;  // a failed search leaves the list as it was
  }
  // After the wait the widget may be gone, so self is tested before any member is read.
  if (!self || numero != self->_numeroRequete) co_return;
  if (_champ->text() != texte || !_champ->hasFocus()) co_return;
  QStringList gardees;
  QSet<QString> vues;
  for (const QString& s : reponse) {
    // Duplicates are compared exactly: two entries differing in case both stay.
    if (s.trimmed().isEmpty() || vues.contains(s)) continue;
    vues.insert(s);
    gardees << s;
    if (gardees.size() == kMaxSuggestions) break;
  }
  afficherSuggestions(gardees);
}

void ChampSuggestions::afficherSuggestions(const QStringList& suggestions) {
  _suggestions = suggestions;
  _affiche = !suggestions.isEmpty();
  _liste->clear();
  _liste->addItems(suggestions);
  // The box must be shown before its height is adjusted, as ajusterHauteurListe returns at once
  // for a hidden box.
  _boite->setVisible(_affiche);
  ajusterHauteurListe();
}

void ChampSuggestions::ajusterHauteurListe() {
  if (!_boite->isVisibleTo(this)) return;
  int hauteur = 0;
  for (int i = 0; i < _liste->count(); ++i) hauteur += _liste->sizeHintForRow(i);
  // The box, border and margins included, stays within its maximum height.
  const QMargins m = _boite->layout()->contentsMargins();
  const int cadre = _boite->height() - _boite->contentsRect().height();
  // With margins of 4 above and below and a frame of 2, the list gets 168 - 8 - 2 = 158: four rows
  // of 34 fit, a fifth makes it scroll.
  const int maxListe = kHauteurMaxListe - m.top() - m.bottom() - qMax(cadre, 2);
  _liste->setFixedHeight(qMin(hauteur, maxListe));
  _liste->setVerticalScrollBarPolicy(hauteur > maxListe ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ChampSuggestions::choisir(const QString& suggestion) {
  // Remembered so that an edit ending in this same text does not search for it again.
  _dernierChoix = suggestion;
  _champ->setText(suggestion);
  _champ->setCursorPosition(int(suggestion.size()));
  fermerListe();
}

void ChampSuggestions::fermerListe() {
  _minuterie.arreter();
  ++_numeroRequete;  // an answer still on its way is dropped
  // After a loss of focus _affiche is already false while _suggestions still holds entries, so
  // both are tested.
  if (_affiche || !_suggestions.isEmpty()) {
    _affiche = false;
    _suggestions.clear();
    _liste->clear();
    _boite->hide();
  }
}

bool ChampSuggestions::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == _champ && evenement->type() == QEvent::FocusOut && _affiche) {
    // The suggestions stay until the next search or close.
    _affiche = false;
    _boite->hide();
  } else if (objet == _liste->viewport() && evenement->type() == QEvent::Resize) {
    // A new width can change how texts wrap, and so the height of the rows.
    ajusterHauteurListe();
  }
  return QWidget::eventFilter(objet, evenement);
}
