#include "ui/navigateur.h"

#include <QHash>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "ui/theme.h"

namespace {
QPointer<Navigateur>& navigateurRacine() {
  static QPointer<Navigateur> r;
  return r;
}

QHash<QString, Pages::Fabrique>& fabriquesPages() {
  static QHash<QString, Pages::Fabrique> f;
  return f;
}

// Stands in for a screen that is not built yet.
QWidget* pageProvisoire(const QString& nom, const QVariantMap& args) {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setAlignment(Qt::AlignCenter);
  col->setSpacing(10);
  auto* titre = new QLabel(nom, page);
  titre->setObjectName(QStringLiteral("page_provisoire_titre"));
  titre->setTextFormat(Qt::PlainText);
  titre->setAlignment(Qt::AlignCenter);
  QFont f = titre->font();
  f.setPointSizeF(f.pointSizeF() * 1.8);
  f.setWeight(QFont::DemiBold);
  titre->setFont(f);
  auto* sous = new QLabel(QStringLiteral("Cet écran sera bientôt disponible."), page);
  sous->setObjectName(QStringLiteral("page_provisoire_texte"));
  sous->setAlignment(Qt::AlignCenter);
  col->addWidget(titre);
  col->addWidget(sous);
  for (auto it = args.cbegin(); it != args.cend(); ++it) {
    auto* l = new QLabel(it.key() + QStringLiteral(" : ") + it.value().toString(), page);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
  }
  return page;
}
}  // namespace

Navigateur::Navigateur(QWidget* parent) : QWidget(parent), _pile(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("navigateur"));
  _pile->setContentsMargins(0, 0, 0, 0);
}

Navigateur::~Navigateur() = default;

Navigateur* Navigateur::racine() { return navigateurRacine(); }
void Navigateur::setRacine(Navigateur* n) { navigateurRacine() = n; }

Navigateur* Navigateur::de(const QWidget* w) {
  for (auto* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* n = qobject_cast<Navigateur*>(p)) return n;
  return racine();
}

void Navigateur::montrer(QWidget* page) {
  _pile->setCurrentWidget(page);
  page->setFocus();
  Q_EMIT pageChangee(page);
}

void Navigateur::retirer(QWidget* page) {
  _pile->removeWidget(page);
  page->hide();
  // The page may be the one whose slot is running.
  page->deleteLater();
}

void Navigateur::push(QWidget* page) {
  _pile->addWidget(page);
  montrer(page);
}

void Navigateur::replace(QWidget* page) {
  QWidget* ancien = courant();
  _pile->addWidget(page);
  montrer(page);
  if (ancien) retirer(ancien);
}

void Navigateur::replaceAll(QWidget* page) {
  QList<QWidget*> anciens;
  for (int i = 0; i < _pile->count(); ++i) anciens << _pile->widget(i);
  _pile->addWidget(page);
  montrer(page);
  for (auto* w : anciens) retirer(w);
}

bool Navigateur::back() {
  if (!peutRevenir()) return false;
  QWidget* ancien = courant();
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
void enregistrer(const QString& nom, Fabrique fabrique) { fabriquesPages().insert(nom, std::move(fabrique)); }
void retirer(const QString& nom) { fabriquesPages().remove(nom); }
bool existe(const QString& nom) { return fabriquesPages().contains(nom); }

QWidget* creer(const QString& nom, const QVariantMap& args) {
  const auto it = fabriquesPages().constFind(nom);
  QWidget* page = it != fabriquesPages().cend() ? (*it)(args) : nullptr;
  if (!page) page = pageProvisoire(nom, args);
  if (page->objectName().isEmpty()) page->setObjectName(nom);
  return page;
}
}  // namespace Pages
