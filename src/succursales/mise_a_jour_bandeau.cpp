/*
 * Draws the floating update card and turns its buttons into calls on AppUpdateService. When it
 * follows the service, each bandeauChange hands the current state to afficher, which either
 * refreshes the progress widgets in place or rebuilds the whole content, then places the card
 * again. A click does not touch the card's state: it goes to the service, and the next state comes
 * back through afficher. The progress pointers refer to children of the current content, so they
 * are reset whenever reconstruire replaces it. The card computes its own geometry from its host's
 * size and the dragged corner, which is why it watches the host for resizes.
 */
#include "succursales/mise_a_jour_bandeau.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/taches.h"
#include "succursales/app_update_service.h"
#include "succursales/maj_vues.h"
#include "succursales/mise_a_jour_pictos.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/theme.h"

namespace {

QLabel* grasBm(const QString& texte, QWidget* parent) {
  auto* l = libelle::enveloppe(texte, parent);
  police::gras(l);
  return l;
}

QPushButton* boutonBm(const QString& texte, const QString& nom, const char* role, QWidget* parent) {
  auto* b = bouton::simple(texte, parent, role, nom);
  return b;
}

// Release notes on at most two lines, the second ending in an ellipsis when they go on.
class NotesBm : public QWidget {
 public:
  // The ignored horizontal policy keeps a long text from widening the card, and the height is
  // fixed at two lines of the font in use here. The text is painted by hand, so the accessible
  // name carries it in full for screen readers.
  NotesBm(const QString& texte, QWidget* parent) : QWidget(parent), _texte(texte) {
    setObjectName(QStringLiteral("notesBandeauMaj"));
    setAccessibleName(texte);
    setFixedHeight(fontMetrics().lineSpacing() * 2);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  QString texte() const { return _texte; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm = fontMetrics();
    // The text layout serves only to find where the first line breaks at the current width. The
    // text is then drawn as two plain strings, so the second one can be elided.
    QTextLayout mise(_texte, font());
    mise.beginLayout();
    QTextLine premiere = mise.createLine();
    if (!premiere.isValid()) {
      mise.endLayout();
      return;
    }
    // The width has to be set before the length is read, since it decides how many characters the
    // first line takes.
    premiere.setLineWidth(width());
    const QString un = _texte.mid(premiere.textStart(), premiere.textLength()).trimmed();
    QTextLine seconde = mise.createLine();
    mise.endLayout();
    p.drawText(QRect(0, 0, width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, un);
    if (!seconde.isValid()) return;
    // Takes everything from the second line's start to the end of the text, not just what fits.
    // Folding line breaks and runs of spaces into single spaces makes it one string, so the
    // ellipsis shows whenever more text remains.
    const QString reste = _texte.mid(seconde.textStart()).simplified();
    p.drawText(QRect(0, fm.lineSpacing(), width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(reste, Qt::ElideRight, width()));
  }

 private:
  QString _texte;
};

// The download's share as an arc; the turning ring stands in while the share is unknown.
class RondBm : public QWidget {
 public:
  explicit RondBm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rondProgressionMaj"));
    setFixedSize(22, 22);
    auto* l = disposition::colonne(this, {});
    _anneau = new Anneau(20, this);
    l->addWidget(_anneau, 0, Qt::AlignCenter);
  }
  // An empty value shows the turning ring and makes paintEvent draw nothing; a number hides the
  // ring and lets the arc be painted.
  void setValeur(std::optional<double> v) {
    _valeur = v;
    _anneau->setVisible(!v);
    update();
  }
  std::optional<double> valeur() const { return _valeur; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!_valeur) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3-pixel pen is centred on the outline and so spills 1.5 pixels outwards; the inset
    // leaves a 16-pixel circle in the 22-pixel widget with room for it.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(theme::couleurs().separateur, 3));
    p.drawEllipse(r);
    p.setPen(QPen(theme::accent(), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, from three o'clock and anticlockwise. Starting at
    // 90 degrees puts the origin at the top, and the negative span runs clockwise: 0.25 gives
    // -1440, a quarter turn.
    p.drawArc(r, 90 * 16, -qRound(*_valeur * 360 * 16));
  }

 private:
  Anneau* _anneau;
  std::optional<double> _valeur;
};

QString versionBm(const MajBandeau& b) { return b.distante ? b.distante->version : QString(); }

}  // namespace

MajBandeauVue::MajBandeauVue(bool suivreService, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("MajBandeau"));
  setProperty("role", "carte");
  setCursor(Qt::OpenHandCursor);
  auto* ombre = new QGraphicsDropShadowEffect(this);
  ombre->setBlurRadius(16);
  ombre->setOffset(0, 4);
  ombre->setColor(QColor(0, 0, 0, 90));
  setGraphicsEffect(ombre);
  _disposition = disposition::colonne(this, {14, 12, 14, 10}, 0);
  _hote = parentWidget();
  // A child is not told when its parent is resized, so the card listens to the host's events to
  // stay in place.
  if (_hote) _hote->installEventFilter(this);
  if (suivreService) {
    // The current state is also read once, because the signal only reports later changes: a card
    // created in mid-download shows it straight away. Passing `this` as context ends the
    // connection with the card.
    auto& s = AppUpdateService::instance();
    connect(&s, &AppUpdateService::bandeauChange, this,
            [this] { afficher(AppUpdateService::instance().bandeau()); });
    afficher(s.bandeau());
  }
}

// Depends on its arguments alone. With a 400 by 800 window, no insets and no dragged position, the
// width is 300, x is (400 - 300) / 2 = 50 and y is 800 - 92 - 70 = 638.
QRect MajBandeauVue::placement(QSize fenetre, int hautInset, int basInset, std::optional<QPoint> position,
                               int hauteur) {
  const int W = fenetre.width(), H = fenetre.height();
  const int largeur = std::min(W - 16, 300);
  int x = position ? position->x() : (W - largeur) / 2;
  // Keeps 4 pixels free on both sides. In a 200-pixel window the width is 184 and x may run from 4
  // to 12. The inner max keeps the upper bound from dropping below the lower one, which std::clamp
  // requires.
  x = std::clamp(x, 4, std::max(W - largeur - 4, 4));
  int y = position ? position->y() : H - basInset - 92 - 70;
  // In a window too short for both limits, the top one wins: the card never goes above the window.
  y = std::max(hautInset + 4, std::min(y, H - 60));
  return {x, y, largeur, hauteur};
}

// Asks placement for the width first, with a height of 0, because the wrapped labels only have a
// definite height once the width is known. _position is not overwritten with the clamped result,
// so a card pushed in by a shrinking window returns to its dragged place when the window grows
// again.
void MajBandeauVue::placer() {
  QWidget* hote = parentWidget();
  if (!hote) return;
  QRect r = placement(hote->size(), 0, 0, _position, 0);
  const int h = _disposition->hasHeightForWidth() ? _disposition->totalHeightForWidth(r.width())
                                                  : _disposition->totalSizeHint().height();
  r.setHeight(std::max(h, _disposition->totalMinimumSize().height()));
  setGeometry(r);
  raise();
}

// A change of parent moves the event filter from the old host to the new one; _hote is a QPointer,
// so a host already destroyed reads as null. On Show and LayoutRequest the base class handles the
// event before the card is measured, so content that grows or shrinks resizes the card too.
bool MajBandeauVue::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) {
    if (_hote) _hote->removeEventFilter(this);
    _hote = parentWidget();
    if (_hote) _hote->installEventFilter(this);
    placer();
  } else if (e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) {
    const bool r = QFrame::event(e);
    placer();
    return r;
  }
  return QFrame::event(e);
}

bool MajBandeauVue::eventFilter(QObject* o, QEvent* e) {
  // The filter only observes: the host still receives its resize event.
  if (o == _hote && e->type() == QEvent::Resize) placer();
  return QFrame::eventFilter(o, e);
}

// Stores the pointer's place and the card's corner, and each move adds the whole offset since the
// press. With the corner at (50, 638), a press at (200, 700) and a move to (230, 680), the card
// goes to (80, 618). Global coordinates are needed because local ones would shift with the card.
void MajBandeauVue::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QFrame::mousePressEvent(e);
  _debutGlisse = e->globalPosition().toPoint();
  _coinDebut = pos();
  setCursor(Qt::ClosedHandCursor);
  e->accept();
}

void MajBandeauVue::mouseMoveEvent(QMouseEvent* e) {
  if (!_debutGlisse) return QFrame::mouseMoveEvent(e);
  // The place shown (already kept inside the window) moved by the drag; kept inside again below.
  _position = _coinDebut + (e->globalPosition().toPoint() - *_debutGlisse);
  placer();
  e->accept();
}

void MajBandeauVue::mouseReleaseEvent(QMouseEvent* e) {
  // An empty start means no drag is under way, so later moves go to the base class. _position
  // stays, and with it the dragged place.
  _debutGlisse.reset();
  setCursor(Qt::OpenHandCursor);
  QFrame::mouseReleaseEvent(e);
}

void MajBandeauVue::afficher(const std::optional<MajBandeau>& b) {
  // Has to be worked out before _etat is overwritten, as it compares the old phase with the new
  // one.
  const bool memePhase = _etat && b && _etat->phase == b->phase;
  _etat = b;
  if (!b) {
    hide();
    return;
  }
  const bool progres = b->phase == MajPhase::telechargement || b->phase == MajPhase::verification;
  // Progress within one phase only updates the existing widgets; a rebuild at each step would
  // replace the cancel button under the pointer and restart the ring. Going from download to
  // verification changes the phase and does rebuild, since the title and the cancel button differ.
  if (progres && memePhase && _contenu)
    majProgres(*b);
  else
    reconstruire(*b);
  // Without a parent, show() would open the card as a window of its own.
  if (isHidden() && parentWidget()) show();
  placer();
}

void MajBandeauVue::majProgres(const MajBandeau& b) {
  if (_barre) {
    // A range of 0 to 0 turns QProgressBar into a busy indicator. A known share is counted in
    // thousandths: 0.425 becomes 425.
    _barre->setRange(0, b.progression ? 1000 : 0);
    if (b.progression) _barre->setValue(qRound(*b.progression * 1000));
  }
  // The cast relies on reconstruire storing nothing but a RondBm in _rond; a null pointer stays
  // null and is skipped.
  if (auto* rond = static_cast<RondBm*>(_rond)) rond->setValeur(b.progression);
  if (_message) {
    _message->setText(b.message);
    _message->setVisible(!b.message.isEmpty());
  }
}

// The old content is hidden and detached at once but deleted later, so a rebuild set off by a
// click does not destroy the button that is still emitting its signal.
void MajBandeauVue::reconstruire(const MajBandeau& b) {
  if (_contenu) {
    _contenu->hide();
    _contenu->setParent(nullptr);
    _contenu->deleteLater();
  }
  _barre = nullptr;
  _message = nullptr;
  _rond = nullptr;
  _contenu = new QWidget(this);
  _disposition->addWidget(_contenu);
  auto* l = disposition::colonne(_contenu, {}, 6);
  auto* entete = disposition::ligne(10);
  l->addLayout(entete);
  const QString version = versionBm(b);
  // agir does nothing without a release, so the action buttons are disabled in that case.
  const bool avecVersion = b.distante.has_value();
  // Adds the row to the content as soon as it is called, so it has to come after the widgets meant
  // to stand above the buttons.
  auto rangeeBoutons = [&] {
    auto* r = disposition::ligne(6);
    r->addStretch();
    l->addSpacing(2);
    l->addLayout(r);
    return r;
  };
  auto plusTard = [&](QHBoxLayout* r) {
    auto* bouton =
        boutonBm(QStringLiteral("Plus tard"), QStringLiteral("boutonPlusTardMaj"), "discret", _contenu);
    connect(bouton, &QPushButton::clicked, this, [] { AppUpdateService::instance().reporter(); });
    r->addWidget(bouton);
  };
  QLabel* titre = nullptr;
  switch (b.phase) {
    case MajPhase::proposition: {
      entete->addWidget(new PictoMaj(PictoMaj::Sorte::MiseAJour, _contenu), 0, Qt::AlignTop);
      QString t = QStringLiteral("Nouvelle version ") + version + QStringLiteral(" disponible");
      if (b.distante && b.distante->taille >= 1) t += QStringLiteral(" · ") + b.distante->tailleLisible();
      titre = grasBm(t, _contenu);
      entete->addWidget(titre, 1);
      const QString notes = b.distante ? b.distante->notes.trimmed() : QString();
      if (!notes.isEmpty()) l->addWidget(new NotesBm(notes, _contenu));
      if (b.obligatoire) {
        auto* requise = libelle::enveloppe(QStringLiteral("Mise à jour requise."), _contenu, "erreur");
        requise->setObjectName(QStringLiteral("requiseBandeauMaj"));
        l->addWidget(requise);
      }
      if (b.play)
        l->addWidget(libelle::enveloppe(
            QStringLiteral("Installée depuis le Play Store : mettez à jour depuis le Play Store "
                           "(recommandé). Vos données sont conservées."),
            _contenu, "discret"));
      QHBoxLayout* r = rangeeBoutons();
      plusTard(r);
      if (b.play) {
        auto* hors = boutonBm(QStringLiteral("Hors Play Store"), QStringLiteral("boutonHorsPlayMaj"),
                              "secondaire", _contenu);
        auto* store = boutonBm(QStringLiteral("Play Store"), QStringLiteral("boutonPlayStoreMaj"), "primaire",
                               _contenu);
        hors->setEnabled(avecVersion);
        connect(hors, &QPushButton::clicked, this, [this] { agir(false); });
        // This platform has no application store to hand the update to.
        store->setEnabled(false);
        r->addWidget(hors);
        r->addWidget(store);
      } else {
        auto* action = boutonBm(QStringLiteral("⤓  Mettre à jour"), QStringLiteral("boutonActionMaj"),
                                "primaire", _contenu);
        action->setEnabled(avecVersion);
        connect(action, &QPushButton::clicked, this, [this] { agir(false); });
        r->addWidget(action);
      }
      break;
    }
    case MajPhase::telechargement:
    case MajPhase::verification: {
      auto* rond = new RondBm(_contenu);
      _rond = rond;
      entete->addWidget(rond, 0, Qt::AlignVCenter);
      const bool telechargement = b.phase == MajPhase::telechargement;
      titre = grasBm(telechargement
                         ? QStringLiteral("Téléchargement de la version ") + version
                         : QStringLiteral("Vérification de la version ") + version + QStringLiteral("…"),
                     _contenu);
      entete->addWidget(titre, 1);
      // Only the download can be cancelled from the card; the verification phase has no such
      // button.
      if (telechargement) {
        auto* annuler = bouton::outil(QStringLiteral("✕"), QStringLiteral("Annuler"), _contenu,
                                      QStringLiteral("boutonAnnulerMaj"));
        annuler->setAccessibleName(QStringLiteral("Annuler"));
        annuler->setAutoRaise(true);
        connect(annuler, &QToolButton::clicked, this,
                [] { AppUpdateService::instance().annulerTelechargement(); });
        entete->addWidget(annuler, 0, Qt::AlignTop);
      }
      _barre = new QProgressBar(_contenu);
      _barre->setObjectName(QStringLiteral("progressionMaj"));
      _barre->setTextVisible(false);
      _barre->setFixedHeight(4);
      l->addWidget(_barre);
      _message = libelle::enveloppe({}, _contenu);
      _message->setObjectName(QStringLiteral("messageBandeauMaj"));
      l->addWidget(_message);
      l->addWidget(
          libelle::enveloppe(QStringLiteral("Vous pouvez continuer à travailler."), _contenu, "petit"));
      // Gives the new widgets their first values, and hides the message line if it is empty,
      // without waiting for the next state.
      majProgres(b);
      break;
    }
    case MajPhase::pret: {
      entete->addWidget(new PictoMaj(PictoMaj::Sorte::Telecharge, _contenu), 0, Qt::AlignTop);
      titre = grasBm(QStringLiteral("Version ") + version + QStringLiteral(" téléchargée"), _contenu);
      entete->addWidget(titre, 1);
      l->addWidget(libelle::enveloppe(
          QStringLiteral("Le fichier est déjà sur l'appareil. L'installer ne retéléchargera rien."), _contenu,
          "discret"));
      QHBoxLayout* r = rangeeBoutons();
      plusTard(r);
      auto* installer =
          boutonBm(QStringLiteral("Installer"), QStringLiteral("boutonActionMaj"), "primaire", _contenu);
      installer->setEnabled(avecVersion);
      connect(installer, &QPushButton::clicked, this, [this] { agir(true); });
      r->addWidget(installer);
      break;
    }
    case MajPhase::info: {
      entete->addWidget(new PictoMaj(PictoMaj::Sorte::Info, _contenu), 0, Qt::AlignTop);
      titre = libelle::enveloppe(b.message, _contenu);
      entete->addWidget(titre, 1);
      auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), _contenu,
                                   QStringLiteral("boutonFermerMaj"));
      fermer->setAccessibleName(QStringLiteral("Fermer"));
      fermer->setAutoRaise(true);
      connect(fermer, &QToolButton::clicked, this, [] { AppUpdateService::instance()._cacherBandeau(); });
      entete->addWidget(fermer, 0, Qt::AlignTop);
      break;
    }
  }
  // Every phase above sets titre; a new phase has to do so too, because it is dereferenced here.
  titre->setObjectName(QStringLiteral("titreBandeauMaj"));
  // A child added to a parent that is already visible stays hidden until it is shown.
  _contenu->show();
}

// Works on a copy of the release, since _etat may be replaced while the task runs. The
// confirmation hangs on the window rather than on the card.
void MajBandeauVue::agir(bool installer) {
  if (!_etat || !_etat->distante) return;
  const VersionDistante d = *_etat->distante;
  QPointer<QWidget> contexte = window();
  auto& s = AppUpdateService::instance();
  // The coroutine lambda captures nothing and takes its data as parameters: those are copied into
  // the coroutine frame, whereas captures would vanish with the temporary lambda at the first
  // suspension.
  if (installer)
    lancerTache(
        [](VersionDistante v, QPointer<QWidget> c) -> QCoro::Task<> {
          co_await AppUpdateService::instance().installerPaquetPret(v, confirmationMaj(c));
        }(d, contexte),
        QStringLiteral("Mise à jour"));
  else
    lancerTache(s.telechargerEtInstaller(d, confirmationMaj(contexte)), QStringLiteral("Mise à jour"));
}

// The card starts without a parent, so afficher keeps it hidden and the caller owns it. Giving it
// a parent later triggers ParentChange, which attaches it to its host.
QWidget* creerBandeauMaj() { return new MajBandeauVue; }
