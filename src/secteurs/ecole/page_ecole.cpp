/*
 * Builds the widgets that the school's screens share: bars, scrolling bodies, cards, sheets,
 * selectors and modal boxes. The builders that take a column append to it and use its parent
 * widget as owner, so that column must already sit on a widget. defilante, barreAccueil and
 * feuille lay out the root of the widget they are given, so a widget goes through one of them
 * only. Callbacks are tied to a context object, and Qt drops the connection when that object is
 * destroyed.
 */
#include "secteurs/ecole/page_ecole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace pageEcole {
namespace {
class AttenteDocument : public QDialog {
 public:
  using QDialog::QDialog;
  // QDialog sends both Escape and a window close through reject, so doing nothing here keeps the
  // wait on screen. The code that ends it has to use accept or done, because close would come back
  // here.
  void reject() override {}
};
}  // namespace
}  // namespace pageEcole

namespace pageEcole {
QFrame* barreRegistre(QWidget* ecran, QToolButton** retour, QLineEdit** recherche, QToolButton** menu,
                      const QString& nomMenu, const QString& nomEntrees,
                      const std::function<void(QHBoxLayout*)>& apresRecherche,
                      std::function<void(QMenu*)> remplir) {
  auto* barre = surface::cadre(ecran, "barre");
  auto* l = disposition::ligne(barre, {8, 6, 8, 6});
  auto* r =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre, QStringLiteral("retour"), "retour");
  // The navigator is looked up at the click, not at build time, when the screen need not be inside
  // one yet. Without a navigator the click does nothing.
  QObject::connect(r, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran)) nav->replace(QStringLiteral("Dashboard"));
  });
  l->addWidget(r);
  *retour = r;
  *recherche = new QLineEdit(barre);
  l->addWidget(*recherche, 1);
  // Tested first because calling an empty std::function throws.
  if (apresRecherche) apresRecherche(l);
  l->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(35, 35), barre));
  auto* m = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, nomMenu, "icone");
  // The name and the filling function are held by value, since the click comes long after this
  // call has returned.
  QObject::connect(m, &QToolButton::clicked, ecran, [ecran, m, nomEntrees, remplir = std::move(remplir)] {
    auto* entrees = new QMenu(ecran);
    entrees->setObjectName(nomEntrees);
    // A new menu is made at each click; without this attribute the closed ones would pile up under
    // the screen until it is destroyed.
    entrees->setAttribute(Qt::WA_DeleteOnClose);
    remplir(entrees);
    // popup returns at once, and the point given is the button's lower left corner, so the menu
    // opens just under it.
    entrees->popup(m->mapToGlobal(QPoint(0, m->height())));
  });
  l->addWidget(m);
  *menu = m;
  return barre;
}

QComboBox* listeAnnees(QVBoxLayout* colonne, const QString& libelle, const QString& nom, QObject* contexte,
                       std::function<void(const QString&)> choix) {
  QWidget* parent = colonne->parentWidget();
  colonne->addWidget(libelle::enveloppe(libelle, parent, "petit"));
  auto* liste = new QComboBox(parent);
  liste->setObjectName(nom);
  liste->setFocusPolicy(Qt::StrongFocus);
  // activated is raised by the user's choice only, so filling the list or setting its index from
  // code does not call choix.
  QObject::connect(liste, &QComboBox::activated, contexte,
                   [liste, choix = std::move(choix)](int i) { choix(liste->itemText(i)); });
  colonne->addWidget(liste);
  return liste;
}

SectionOptionClasseSelector* selecteurClasse(QVBoxLayout* colonne, const QString& nom, QObject* contexte,
                                             std::function<void(const QString&)> choix) {
  auto* s = new SectionOptionClasseSelector(true, {}, {}, {}, colonne->parentWidget());
  s->setObjectName(nom);
  // The selector reports section, option and class together; the first two are dropped here.
  QObject::connect(
      s, &SectionOptionClasseSelector::selectionChangee, contexte,
      [choix = std::move(choix)](const QString&, const QString&, const QString& classe) { choix(classe); });
  colonne->addWidget(s);
  return s;
}

QCheckBox* caseCochee(QVBoxLayout* colonne, const QString& texte, const QString& nom, QLabel** sousTitre,
                      QObject* contexte, std::function<void()> change) {
  QWidget* parent = colonne->parentWidget();
  auto* c = new QCheckBox(texte, parent);
  c->setObjectName(nom);
  // Ticked before the signal is connected, so change is not called while the screen is still being
  // built.
  c->setChecked(true);
  QObject::connect(c, &QCheckBox::toggled, contexte, std::move(change));
  colonne->addWidget(c);
  *sousTitre = libelle::enveloppe(QString(), parent, "discret");
  colonne->addWidget(*sousTitre);
  return c;
}

void boutonOk(QDialog* d, QVBoxLayout* colonne) {
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("ok"));
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  colonne->addWidget(ok, 0, Qt::AlignRight);
}

// open does not block, so the caller gets the dialog back while it is still showing. It deletes
// itself once closed, and a pointer kept beyond that must be a QPointer.
QDialog* information(QWidget* parent, const QString& message, bool titreEnveloppe, bool voile) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("modalInformation"));
  d->setWindowTitle(QStringLiteral("Information"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  auto* l = disposition::colonne(d, {20, 16, 20, 16});
  l->addWidget(titreEnveloppe ? libelle::enveloppe(QStringLiteral("Information"), d, "titre")
                              : libelle::simple(QStringLiteral("Information"), d, "titre"));
  l->addWidget(libelle::enveloppe(message, d, {}, QStringLiteral("texteInformation")));
  boutonOk(d, l);
  if (voile) poserVoile(d);
  d->open();
  return d;
}

QVBoxLayout* feuille(QWidget* page, const QMargins& marges) {
  auto* racine = disposition::colonne(page, {});
  auto* f = surface::cadre(page, "feuille");
  racine->addWidget(f);
  // The column belongs to the frame, so its parentWidget gives the frame and not the page; the
  // payment page relies on this to parent its widgets.
  auto* l = disposition::colonne(f, marges);
  return l;
}

QToolButton* fermer(QWidget* page, QWidget* parent, const QString& nom) {
  auto* b = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), parent, nom);
  QObject::connect(b, &QToolButton::clicked, page, [page] {
    if (auto* nav = Navigateur::de(page)) nav->back();
  });
  return b;
}

QVBoxLayout* defilante(QWidget* ecran, QWidget* barre, const QString& nomDefilement, int espacement) {
  auto* racine = disposition::colonne(ecran, {}, 0);
  racine->addWidget(barre);
  auto* defile = defilement::zone(ecran, nomDefilement);
  auto* corps = new QWidget;
  auto* lc = disposition::colonne(corps, {16, 14, 16, 16}, espacement);
  // The scroll area takes ownership of corps here, which is why it is created without a parent.
  defile->setWidget(corps);
  racine->addWidget(defile, 1);
  return lc;
}

QHBoxLayout* barreAccueil(QWidget* ecran, QLabel* titre, QLabel* sousTitre) {
  auto* racine = disposition::colonne(ecran, {}, 0);
  auto* barre = surface::cadre(ecran, "barre", QStringLiteral("barreTitre"));
  barre->setMinimumHeight(56);
  auto* ligne = disposition::ligne(barre, {16, 4, 12, 4});
  auto* titres = disposition::colonne(0);
  titres->addWidget(titre);
  titres->addWidget(sousTitre);
  // The titles take the free width, which pushes the buttons the screen adds later to the right.
  ligne->addLayout(titres, 1);
  racine->addWidget(barre);
  return ligne;
}

QVBoxLayout* carte(QVBoxLayout* colonne) {
  auto* c = ::carte::cadre(colonne->parentWidget());
  auto* l = disposition::colonne(c, {16, 14, 16, 14}, 8);
  colonne->addWidget(c);
  return l;
}

QWidget* voile(QWidget* ecran, const QString& nom, int opacite, const QString& nomBarre) {
  auto* v = new QWidget(ecran);
  v->setObjectName(nom);
  v->setAttribute(Qt::WA_StyledBackground);
  // The selector by name keeps the dark background off the bar inside. opacite becomes the alpha
  // value: 120 gives rgba(0, 0, 0, 120).
  v->setStyleSheet(QLatin1Char('#') + nom + QStringLiteral(" { background: rgba(0, 0, 0, ") +
                   QString::number(opacite) + QStringLiteral("); }"));
  auto* lv = new QVBoxLayout(v);
  auto* barre = new QProgressBar(v);
  if (!nomBarre.isEmpty()) barre->setObjectName(nomBarre);
  // A range of 0 to 0 makes the bar run without showing a percentage.
  barre->setRange(0, 0);
  barre->setTextVisible(false);
  barre->setFixedSize(220, 6);
  lv->addWidget(barre, 0, Qt::AlignCenter);
  v->hide();
  return v;
}

// Gives a null pointer when there is no screen. Otherwise the QPointer turns null by itself once
// the dialog has closed and been deleted, so the caller can test it before ending the wait.
QPointer<QDialog> attenteDocument(QWidget* ecran, bool boutonFermer) {
  if (!ecran) return {};
  auto* d = new AttenteDocument(ecran->window());
  d->setObjectName(QStringLiteral("chargementPdf"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  // Set before open, because changing a window flag hides a window that is already shown.
  if (!boutonFermer) d->setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* l = disposition::ligne(d, {20, 18, 20, 18});
  l->addWidget(new Anneau(24, d));
  l->addWidget(new QLabel(QStringLiteral("Génération du document en cours..."), d));
  d->open();
  return d;
}
}  // namespace pageEcole
