#include <gtk/gtk.h>
int main(){return 0;}
