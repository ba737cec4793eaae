/*
 * Moves a window from page to page with a stack whose last widget is the current page, and builds
 * pages by name from a registry of factories. Each move goes through montrer(), which shows the
 * page, gives it the focus and emits pageChangee; a page that leaves goes through retirer() only
 * after that. The overloads taking a name call Pages::creer() first, which falls back on a
 * placeholder page when no factory gives one. The root navigator, the factories and the
 * placeholder's way out are held in statics shared by the whole process.
 */
#include "ui/navigateur.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/clavier.h"
#include "ui/libelle.h"
#include "ui/theme.h"

namespace {
// Names the way out of a placeholder page once it knows whether a page lies below it.
class SortieProvisoire : public QObject {
 public:
  // The page owns this object. At this point the page has no parent yet, so the button starts as
  // the sign-out one; the Show event corrects it once the page is in a navigator.
  SortieProvisoire(QWidget* page, QPushButton* bouton) : QObject(page), _page(page), _bouton(bouton) {
    actualiser();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // After the navigator has finished swapping pages (a replace removes the one below afterwards).
    if (e->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { actualiser(); });
    return false;
  }

 private:
  void actualiser() {
    // The stacked layout makes its pages direct children of the navigator, so the parent is enough
    // to find it.
    auto* nav = qobject_cast<Navigateur*>(_page->parentWidget());
    const bool retour = nav && nav->peutRevenir();
    _bouton->setText(retour ? QStringLiteral("Retour") : QStringLiteral("Se déconnecter"));
  }
  QWidget* _page;
  QPushButton* _bouton;
};

// A QPointer, so that the root reads as null once its window is destroyed.
QPointer<Navigateur>& navigateurRacine() {
  static QPointer<Navigateur> r;
  return r;
}

// Built on first use, so that a page can be registered before main() whatever the order in which
// files are initialised.
QHash<QString, Pages::Fabrique>& fabriquesPages() {
  static QHash<QString, Pages::Fabrique> f;
  return f;
}

std::function<void(QWidget*)>& sortiePagesProvisoires() {
  static std::function<void(QWidget*)> f;
  return f;
}

// A person-facing title for the names that screens open before their page exists.
QString titreProvisoire(const QString& nom) {
  static const QHash<QString, QString> titres = {
      {QStringLiteral("Dashboard"), QStringLiteral("Tableau de bord")},
      {QStringLiteral("HomeScreen"), QStringLiteral("Accueil")},
      {QStringLiteral("LoginPage"), QStringLiteral("Connexion")},
      {QStringLiteral("LoginPageWindows"), QStringLiteral("Connexion")},
      {QStringLiteral("RegistrationForm"), QStringLiteral("Créer un compte")},
      {QStringLiteral("RegisterWindows"), QStringLiteral("Créer un compte")},
      {QStringLiteral("MotDePasseOublieScreen"), QStringLiteral("Mot de passe oublié")},
      {QStringLiteral("GestionUtilisateursScreen"), QStringLiteral("Utilisateurs")},
      {QStringLiteral("HorairesServiceScreen"), QStringLiteral("Horaires de service")},
      {QStringLiteral("CachetRecuScreen"), QStringLiteral("Cachet sur les reçus")},
  };
  return titres.value(nom, QStringLiteral("Écran en préparation"));
}

// Stands in for a screen that is not built yet; it always offers a way out.
QWidget* pageProvisoire(const QString& nom, const QVariantMap& args) {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setAlignment(Qt::AlignCenter);
  col->setSpacing(10);
  auto* titre = libelle::simple(titreProvisoire(nom), page, {}, QStringLiteral("page_provisoire_titre"));
  titre->setAlignment(Qt::AlignCenter);
  QFont f = titre->font();
  f.setPointSizeF(f.pointSizeF() * 1.8);
  f.setWeight(QFont::DemiBold);
  titre->setFont(f);
  auto* sous = libelle::simple(QStringLiteral("Cet écran sera bientôt disponible."), page, "discret",
                               QStringLiteral("page_provisoire_texte"));
  sous->setAlignment(Qt::AlignCenter);
  col->addWidget(titre);
  col->addWidget(sous);
  for (auto it = args.cbegin(); it != args.cend(); ++it) {
    auto* l = libelle::simple(it.key() + QStringLiteral(" : ") + it.value().toString(), page, "petit");
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
  }
  auto* sortie = new QPushButton(page);
  sortie->setObjectName(QStringLiteral("page_provisoire_sortie"));
  sortie->setProperty("role", "primaire");
  col->addSpacing(12);
  col->addWidget(sortie, 0, Qt::AlignHCenter);
  // Back to the page below, else sign out: nobody stays stuck here.
  auto* filtre = new SortieProvisoire(page, sortie);
  page->installEventFilter(filtre);
  QObject::connect(sortie, &QPushButton::clicked, page, [page] {
    auto* nav = qobject_cast<Navigateur*>(page->parentWidget());
    if (nav && nav->peutRevenir() && nav->courant() == page)
      nav->back();
    else if (sortiePagesProvisoires())
      sortiePagesProvisoires()(page);
  });
  return page;
}
}  // namespace

Navigateur::Navigateur(QWidget* parent) : QWidget(parent), _pile(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("navigateur"));
  _pile->setContentsMargins(0, 0, 0, 0);
  // Runs once for the process, with the first navigator built. The callback checks isAncestorOf
  // because de() may fall back on the root, which does not hold the page. It gives true for any
  // page inside a navigator, even one that is not on top and therefore stays.
  static const bool sortieDonnee = (clavier::setSortiePile([](QWidget* page) {
                                      auto* nav = Navigateur::de(page);
                                      if (!nav || !nav->isAncestorOf(page)) return false;
                                      if (nav->courant() == page) nav->back();
                                      return true;
                                    }),
                                    true);
  Q_UNUSED(sortieDonnee);
}

Navigateur::~Navigateur() = default;

Navigateur* Navigateur::racine() { return navigateurRacine(); }
void Navigateur::setRacine(Navigateur* n) { navigateurRacine() = n; }

Navigateur* Navigateur::de(const QWidget* w) {
  // Starts at the parent: a navigator asked about itself gives the one around it, else the root.
  for (auto* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* n = qobject_cast<Navigateur*>(p)) return n;
  return racine();
}

// The page must already be in the pile: callers add it first.
void Navigateur::montrer(QWidget* page) {
  _pile->setCurrentWidget(page);
  page->setFocus();
  // A menu that opened the page gives the focus back to its button, on the page now hidden, when it
  // closes: the keys would then go nowhere (no Escape, no way back).
  QTimer::singleShot(0, page, [this, page] {
    // An open popup or modal dialog keeps the focus. By now the swap is over, so courant() also
    // tells whether another move has replaced this page in the meantime.
    if (courant() != page || QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
    const QWidget* f = window()->focusWidget();
    // Takes the focus back only from another page of this navigator; a widget elsewhere in the
    // window keeps it.
    if (f && isAncestorOf(f) && !page->isAncestorOf(f) && f != page) page->setFocus();
  });
  Q_EMIT pageChangee(page);
}

void Navigateur::retirer(QWidget* page) {
  // Out of the layout, the page is still a child of the navigator until the event loop deletes it,
  // hence the hide().
  _pile->removeWidget(page);
  page->hide();
  // The page may be the one whose slot is running.
  page->deleteLater();
}

void Navigateur::push(QWidget* page) {
  _pile->addWidget(page);
  clavier::retourSiAbsent(page);
  montrer(page);
}

// The new page goes on top before the old one leaves: A, B becomes A, B, C, then A, C. Listeners
// of pageChangee thus still count the old page in profondeur().
void Navigateur::replace(QWidget* page) {
  QWidget* ancien = courant();
  _pile->addWidget(page);
  montrer(page);
  if (ancien) retirer(ancien);
}

void Navigateur::replaceAll(QWidget* page) {
  // The old pages are listed before the new one is added, so that it is not removed with them, and
  // because each removal shifts the indexes.
  QList<QWidget*> anciens;
  for (int i = 0; i < _pile->count(); ++i) anciens << _pile->widget(i);
  _pile->addWidget(page);
  montrer(page);
  for (auto* w : anciens) retirer(w);
}

bool Navigateur::back() {
  if (!peutRevenir()) return false;
  QWidget* ancien = courant();
  // With three pages, the one below is at index 1. It is shown while the old page is still last in
  // the pile, so a listener of pageChangee must use the page it receives: courant() still gives
  // the one being left.
  montrer(_pile->widget(_pile->count() - 2));
  retirer(ancien);
  return true;
}

QWidget* Navigateur::push(const QString& nom, const QVariantMap& args) {
  QWidget* p = Pages::creer(nom, args);
  push(p);
  return p;
}

QWidget* Navigateur::replace(const QString& nom, const QVariantMap& args) {
  QWidget* p = Pages::creer(nom, args);
  replace(p);
  return p;
}

QWidget* Navigateur::replaceAll(const QString& nom, const QVariantMap& args) {
  QWidget* p = Pages::creer(nom, args);
  replaceAll(p);
  return p;
}

QWidget* Navigateur::courant() const { return _pile->count() ? _pile->widget(_pile->count() - 1) : nullptr; }

int Navigateur::profondeur() const { return _pile->count(); }

namespace Pages {
// Registering a name again replaces its factory.
void enregistrer(const QString& nom, Fabrique fabrique) { fabriquesPages().insert(nom, std::move(fabrique)); }
void retirer(const QString& nom) { fabriquesPages().remove(nom); }
bool existe(const QString& nom) { return fabriquesPages().contains(nom); }
QStringList noms() {
  QStringList l = fabriquesPages().keys();
  l.sort();
  return l;
}
void setSortieProvisoire(std::function<void(QWidget*)> sortie) {
  sortiePagesProvisoires() = std::move(sortie);
}

QWidget* creer(const QString& nom, const QVariantMap& args) {
  const auto it = fabriquesPages().constFind(nom);
  // A factory that gives null is treated like an unknown name, so the caller gets a page in both
  // cases.
  QWidget* page = it != fabriquesPages().cend() ? (*it)(args) : nullptr;
  if (!page) page = pageProvisoire(nom, args);
  if (page->objectName().isEmpty()) page->setObjectName(nom);
  return page;
}
}  // namespace Pages
