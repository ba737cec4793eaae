#pragma once

#include <QImage>
#include <QPointer>
#include <QScrollArea>

class Anneau;
class QPdfDocument;
class QPdfPageRenderer;
class VuePagePdf;

// The zoom surface of the PDF viewer: one page fitted to the view at scale 1, enlarged from the
// top-left corner above it. Only the zoom buttons set the scale (the wheel scrolls), and the page
// is dragged only while it is enlarged. Pages render on worker threads; a ring stands in meanwhile.
class SurfacePdf : public QScrollArea {
  Q_OBJECT
 public:
  explicit SurfacePdf(QWidget* parent = nullptr);
  ~SurfacePdf() override;

  void setDocument(QPdfDocument* document);
  void setPage(int page);  // from 1
  void setEchelle(double echelle);
  int page() const { return _page; }
  double echelle() const { return _echelle; }
  bool deplacable() const { return _echelle > 1.0; }
  // The current page has been drawn at the current size.
  bool pageRendue() const;
  QSize taillePage() const;

 Q_SIGNALS:
  // A gesture (keys, sideways wheel) asks for another page.
  void pageDemandee(int page);
  void pageRendueChange();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void disposer();
  void demanderRendu();

  QPointer<QPdfDocument> _document;
  QPdfPageRenderer* _rendu;
  VuePagePdf* _vue;
  int _page = 1;
  double _echelle = 1.0;
  quint64 _demande = 0;
  QPoint _dernierGlisse;
  bool _glisse = false;
};

// The page itself: its picture once rendered, a ring before.
class VuePagePdf : public QWidget {
 public:
  explicit VuePagePdf(QWidget* parent = nullptr);
  void setImage(const QImage& image, int page, QSize taille);
  void effacer();
  bool aImage(int page, QSize taille) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  QImage _image;
  int _pageImage = 0;
  QSize _tailleImage;
  Anneau* _anneau;
};
