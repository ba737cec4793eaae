#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "documents/erreurs_web.h"
#include "ui/declarations_widgets.h"

class MoteurWeb;

// What both embedded web pages share: the address, the engine, the thin progress bar over the
// page's top edge, back through the page's history then out, and home.
class EcranWeb : public QWidget {
  Q_OBJECT
 public:
  QString adresseInitiale() const { return _adresse; }
  MoteurWeb* moteur() const { return _moteur; }
  double progression() const { return _progression; }
  bool enErreur() const { return _erreur; }
  // From the bar's arrow, Escape or a system back: a page back in the history, else out.
  void retour();
  // The home dashboard alone in the navigation stack.
  void accueil();

 Q_SIGNALS:
  void etatChange();

 protected:
  EcranWeb(const QString& adresse, QWidget* parent);
  // Builds (again) the engine in the body and loads the first address.
  void creerMoteur(bool cache);
  // A load starting clears the error and the progress, each step moves the bar; `maj` redraws.
  void suivreChargement(const std::function<void()>& maj);
  void placerBarreProgression();
  // The body: the engine's area under its progress bar, then the page named "erreurWeb", whose column
  // (stretched at its top) the screen fills.
  QVBoxLayout* creerCorps();
  void resizeEvent(QResizeEvent* e) override;

  QString _adresse;
  MoteurWeb* _moteur = nullptr;
  QWidget* _zoneMoteur = nullptr;
  QStackedWidget* _corps = nullptr;
  QProgressBar* _barreProgression = nullptr;
  double _progression = 0;
  bool _erreur = false;
};

// The complete web page screen: the page's title in the bar, an error page by HTTP status or
// network failure with "Actualiser". Opened with the argument "url".
class CustomWebView : public EcranWeb {
  Q_OBJECT
 public:
  explicit CustomWebView(const QString& url, QWidget* parent = nullptr);
  QString titreBarre() const;
  const pagesWeb::ErreurPage& erreur() const { return _page; }
  void actualiser();

 private:
  QString titreSansAdresse(const QString& titre) const;
  void setErreur(const pagesWeb::ErreurPage& e);
  void majVue();

  QString _titrePage;
  pagesWeb::ErreurPage _page;
  QLabel* _titre;
  QLabel* _icone;
  QLabel* _titreErreur;
  QLabel* _messageErreur;
};
