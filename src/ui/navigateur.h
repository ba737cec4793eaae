#pragma once

//! `Pages` : chaque écran y est enregistré par son nom.

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QStackedLayout;

// The page stack of a window: push, replace, replace all, back. The root one (the main window's)
// is reachable from anywhere, so that background services can reach the current screen.
class Navigateur : public QWidget {
  Q_OBJECT
 public:
  explicit Navigateur(QWidget* parent = nullptr);
  ~Navigateur() override;

  static Navigateur* racine();
  static void setRacine(Navigateur* n);
  // The navigator holding the widget, else the root one.
  static Navigateur* de(const QWidget* w);

  void push(QWidget* page);
  // The current page gives way to the new one.
  void replace(QWidget* page);
  // The new page becomes the only one: going back cannot reach what was below.
  void replaceAll(QWidget* page);
  // Leaves the current page; false when it is the last one.
  bool back();

  // The same by page name, through the page registry.
  QWidget* push(const QString& nom, const QVariantMap& args = {});
  QWidget* replace(const QString& nom, const QVariantMap& args = {});
  QWidget* replaceAll(const QString& nom, const QVariantMap& args = {});

  QWidget* courant() const;
  int profondeur() const;
  bool peutRevenir() const { return profondeur() > 1; }

 Q_SIGNALS:
  void pageChangee(QWidget* page);

 private:
  void retirer(QWidget* page);
  void montrer(QWidget* page);

  QStackedLayout* _pile;
};

// Pages by name, filled by the domains that build them. A name without a page yet opens a plain
// placeholder page with a French title and a way back.
namespace Pages {
using Fabrique = std::function<QWidget*(const QVariantMap& args)>;
void enregistrer(const QString& nom, Fabrique fabrique);
void retirer(const QString& nom);
bool existe(const QString& nom);
QStringList noms();  // in alphabetical order
// What the placeholder page's button does when no page lies below it (signing out).
void setSortieProvisoire(std::function<void(QWidget*)> sortie);
// The page, its objectName set to its name when the factory left it empty.
QWidget* creer(const QString& nom, const QVariantMap& args = {});
}  // namespace Pages
