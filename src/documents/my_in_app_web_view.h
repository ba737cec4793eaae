#pragma once

#include "documents/custom_web_view.h"

// The simple web page screen: no title, one error page "Erreur de chargement de la page" whose
// "Réessayer" loads the first address again. Opened with the argument "url".
class MyInAppWebView : public EcranWeb {
  Q_OBJECT
 public:
  explicit MyInAppWebView(const QString& url, QWidget* parent = nullptr);
  void reessayer();

 private:
  void brancher();
  void majVue();
};
