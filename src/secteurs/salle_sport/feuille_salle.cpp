/*
 * Builds the bottom sheets of the gym screens and the notices that tell how a check-in went. The
 * constructor lays out a handle, a title and a scrolled column; callers fill that column, then
 * call montrer(), which places the sheet over the window's bottom and opens it without blocking.
 * One number, the height share, decides how replacer() sizes the sheet: zero fits it to its
 * content, a positive share fixes it and lets the handle drag it. Whatever shows or hides a block
 * of a content-sized sheet must call replacer() afterwards, or the height stays as it was.
 */
#include "secteurs/salle_sport/feuille_salle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/en_texte.h"
#include "ui/avis.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/voile.h"

// The dialog's parent is the screen's window, not the screen, so the sheet can outlive the screen
// that opened it. It deletes itself on closing: a caller that waits on anything must hold it
// through a QPointer.
FeuilleSalle::FeuilleSalle(QWidget* ecran, const QString& nom, const QString& titre)
    : QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog), _ecran(ecran) {
  setObjectName(nom);
  setWindowTitle(titre);
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("role", "feuille");
  setModal(true);
  auto* racine = disposition::colonne(this, {0, 4, 0, 0}, 0);
  _poignee = new QWidget(this);
  _poignee->setObjectName(QStringLiteral("poignee"));
  _poignee->setFixedHeight(18);
  _poignee->setCursor(Qt::SizeVerCursor);
  _poignee->installEventFilter(this);
  auto* lp = disposition::ligne(_poignee, {0, 6, 0, 6});
  auto* barrette = new QLabel(_poignee);
  barrette->setProperty("role", "poignee");
  barrette->setFixedSize(44, 5);
  // The bar lets the mouse through, so a press on it reaches the handle, the one widget whose
  // events are filtered.
  barrette->setAttribute(Qt::WA_TransparentForMouseEvents);
  lp->addWidget(barrette, 0, Qt::AlignCenter);
  racine->addWidget(_poignee);
  _titre = libelle::enveloppe(titre, this, "titre", QStringLiteral("titreFeuille"));
  _titre->setContentsMargins(24, 4, 24, 4);
  racine->addWidget(_titre);
  auto* defile = defilement::zone(this);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* porteur = surface::fond(defile, "transparent");
  _corps = disposition::colonne(porteur, {24, 8, 24, 20}, 10);
  defile->setWidget(porteur);
  racine->addWidget(defile, 1);
  clavier::retour(this);
}

// `min` must not exceed `max`, as std::clamp requires. A positive share also takes the sheet out
// of content sizing. Before the sheet is shown the values are only stored, since montrer() places
// it anyway.
void FeuilleSalle::setHauteurRelative(double part, double min, double max) {
  _min = min;
  _max = max;
  _part = std::clamp(part, min, max);
  if (isVisible()) replacer();
}

void FeuilleSalle::replacer() {
  QWidget* fen = _ecran ? _ecran->window() : nullptr;
  if (!fen) return;
  const int largeur = std::min(fen->width(), 720);
  int hauteur = 0;
  if (_part > 0) {
    hauteur = int(fen->height() * _part);
  } else {
    // The scroll area's own hint would not tell the full height of what it holds, so the inner
    // widget is measured. The result stops at nine tenths of the window: in one 800 high, content
    // wanting 900 gets 720 and scrolls.
    auto* defile = findChild<QScrollArea*>();
    const int voulue = (defile && defile->widget() ? defile->widget()->sizeHint().height() : 300) +
                       _poignee->sizeHint().height() + _titre->sizeHint().height() + 16;
    hauteur = std::min(voulue, fen->height() * 9 / 10);
  }
  // Centred and flush with the bottom, in global coordinates because a dialog is a top-level
  // window. In a 1000 by 800 window, a sheet 720 by 560 lands at x 140, y 240 from the window's
  // corner.
  setGeometry(QRect(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - hauteur)),
                    QSize(largeur, hauteur)));
}

void FeuilleSalle::montrer() {
  replacer();
  poserVoile(this);
  open();
}

bool FeuilleSalle::eventFilter(QObject* o, QEvent* e) {
  // Dragging works only on a sheet held at a share; one sized to its content ignores its handle.
  if (o == _poignee && _part > 0) {
    QWidget* fen = _ecran ? _ecran->window() : nullptr;
    if (e->type() == QEvent::MouseButtonPress)
      _yGlisse = int(static_cast<QMouseEvent*>(e)->globalPosition().y());
    if (e->type() == QEvent::MouseMove && _yGlisse >= 0 && fen && fen->height() > 0) {
      const int y = int(static_cast<QMouseEvent*>(e)->globalPosition().y());
      // Screen y grows downwards, so moving up gives a positive difference and a taller sheet: 80
      // pixels up in a window 800 high adds 0.1. Global positions are needed because the handle
      // moves with the sheet.
      setHauteurRelative(_part + double(_yGlisse - y) / fen->height(), _min, _max);
      // Each move is measured from the last one, since the share already holds what came before.
      _yGlisse = y;
    }
    if (e->type() == QEvent::MouseButtonRelease) _yGlisse = -1;
  }
  return QDialog::eventFilter(o, e);
}

FeuilleSalle* feuilleChoixSalle(QWidget* ecran, const NomsChoixSalle& noms, const QString& titre,
                                const QList<PersonneChoixSalle>& personnes, const QString& texteVide,
                                std::function<void(int)> choisi) {
  auto* f = new FeuilleSalle(ecran, QString::fromLatin1(noms.feuille), titre);
  // Equal limits pin the share at 0.7: the handle cannot change it, and filtering the list does
  // not make the sheet jump.
  f->setHauteurRelative(0.7, 0.7, 0.7);
  QWidget* p = f->corps()->parentWidget();
  auto* recherche = saisie::champ(p, QString::fromLatin1(noms.recherche), QStringLiteral("🔍  Rechercher"));
  recherche->setAccessibleName(QStringLiteral("Rechercher"));
  recherche->setClearButtonEnabled(true);
  f->corps()->addWidget(recherche);
  auto* liste = new QListWidget(p);
  liste->setObjectName(QString::fromLatin1(noms.liste));
  liste->setIconSize(QSize(32, 32));
  liste->setFrameShape(QFrame::NoFrame);
  liste->setMinimumHeight(300);
  for (int i = 0; i < personnes.size(); ++i) {
    auto* item = new QListWidgetItem(personnes.at(i).icone, personnes.at(i).texte, liste);
    // The row keeps its index in `personnes`, which is what `choisi` receives, whatever the search
    // hides.
    item->setData(Qt::UserRole, i);
    item->setData(Qt::UserRole + 1, personnes.at(i).recherche.toLower());
  }
  f->corps()->addWidget(liste, 1);
  auto* vide = libelle::enveloppe(texteVide, p, "discret", QString::fromLatin1(noms.vide));
  vide->setAlignment(Qt::AlignCenter);
  vide->setVisible(personnes.isEmpty());
  f->corps()->addWidget(vide);
  // Rows are hidden, not removed, so clearing the search brings them back. The empty text serves
  // both an empty list and a search that finds nobody.
  QObject::connect(recherche, &QLineEdit::textChanged, liste, [liste, vide](const QString& t) {
    const QString q = t.trimmed().toLower();
    int montres = 0;
    for (int i = 0; i < liste->count(); ++i) {
      QListWidgetItem* it = liste->item(i);
      const bool voir = q.isEmpty() || it->data(Qt::UserRole + 1).toString().contains(q);
      it->setHidden(!voir);
      montres += voir;
    }
    vide->setVisible(montres == 0);
  });
  const auto choisir = [f, choisi](QListWidgetItem* it) {
    if (!it) return;
    // The sheet closes before the callback runs, so whatever `choisi` opens does not sit under it.
    // Deletion is deferred, so `it` can still be read on the next line.
    f->accept();
    choisi(it->data(Qt::UserRole).toInt());
  };
  QObject::connect(liste, &QListWidget::itemClicked, f, choisir);
  QObject::connect(liste, &QListWidget::itemActivated, f, choisir);
  clavier::premierFocus(f, recherche);
  f->montrer();
  return f;
}

// The line is created but not laid out; rangee() puts it in the column.
QLineEdit* FeuilleSalle::champ(const char* nom, const QString& texte) {
  auto* e = new QLineEdit(texte, _corps->parentWidget());
  e->setObjectName(QString::fromLatin1(nom));
  return e;
}

QWidget* FeuilleSalle::rangee(const QString& libelle, QWidget* champ) {
  // The block takes the field's current parent before the field moves into it, so the field must
  // arrive as a child of the body.
  auto* bloc = new QWidget(champ->parentWidget());
  auto* l = disposition::colonne(bloc, {}, 4);
  l->addWidget(libelle::enveloppe(libelle, bloc));
  champ->setParent(bloc);
  champ->setAccessibleName(libelle);
  l->addWidget(champ);
  _corps->addWidget(bloc);
  return bloc;
}

std::pair<QLineEdit*, QLineEdit*> FeuilleSalle::nomEtTelephone(const QVariantMap& personne) {
  QLineEdit* nom = champ("nom", enTexte::champ(personne, "nom"));
  rangee(QStringLiteral("Nom complet *"), nom);
  QLineEdit* tel = champ("telephone", enTexte::champ(personne, "telephone"));
  tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  rangee(QStringLiteral("Téléphone"), tel);
  return {nom, tel};
}

// "Autre" must be the last entry of `choix`: the last index is selected for an unlisted answer,
// and the precision line shows on that exact text.
FeuilleSalle::ChoixOuAutre FeuilleSalle::choixOuAutre(const char* nom, const QStringList& choix,
                                                      const QString& indication, const QString& libelle,
                                                      const QString& stockee, const char* nomPrecision,
                                                      const QString& libellePrecision) {
  auto* c = new QComboBox(_corps->parentWidget());
  c->setObjectName(QString::fromLatin1(nom));
  c->addItems(choix);
  c->setPlaceholderText(indication);
  const bool autre = !stockee.isEmpty() && !choix.contains(stockee);
  // With choices A, B, Autre: a stored "B" gives index 1; a stored "C" gives index 2 and is
  // written in the precision line; an empty value gives -1, which shows the placeholder.
  c->setCurrentIndex(autre ? int(choix.size()) - 1 : int(choix.indexOf(stockee)));
  rangee(libelle, c);
  QLineEdit* precision = champ(nomPrecision, autre ? stockee : QString());
  QWidget* bloc = rangee(libellePrecision, precision);
  bloc->setVisible(c->currentText() == QLatin1String("Autre"));
  connect(c, &QComboBox::currentTextChanged, bloc, [bloc, this](const QString& t) {
    bloc->setVisible(t == QLatin1String("Autre"));
    replacer();
  });
  return {c, precision};
}

// Nothing chosen gives an empty string, and so does "Autre" with a blank precision.
QString FeuilleSalle::ChoixOuAutre::valeur() const {
  return choix->currentText() == QLatin1String("Autre") ? precision->text().trimmed() : choix->currentText();
}

bool avisPointageSalle(QWidget* fenetre, const QString& nom, const QString& refus) {
  if (!refus.isEmpty()) {
    Avis::attention(nom + QLatin1Char(' ') + refus, 3000, fenetre);
    return false;
  }
  Avis::succes(QStringLiteral("Présence enregistrée : ") + nom + QStringLiteral(" ✔"), 3000, fenetre);
  return true;
}
