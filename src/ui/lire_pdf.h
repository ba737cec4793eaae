#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;

// Shows a PDF file the application made: its pages, page by page or scrolled, zoomed, printed and
// shared. Opened with the argument "chemin".
class LirePDF : public QWidget {
  Q_OBJECT
 public:
  explicit LirePDF(const QString& chemin, QWidget* parent = nullptr);
  ~LirePDF() override;

  // How a document is printed; the application routes it to the document printer. Unset, the
  // print button is hidden.
  using Impression = std::function<QCoro::Task<>(QString chemin, QWidget* ecran)>;
  static void setImpression(Impression impression);

  int pageCourante() const;
  int nombrePages() const;
  double zoom() const;

 private:
  void allerA(int page);
  void majPage();

  QString _chemin;
  QPdfDocument* _document;
  QPdfView* _vue;
  QLabel* _page;
  QPushButton* _precedente;
  QPushButton* _suivante;
};
