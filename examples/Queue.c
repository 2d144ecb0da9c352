/* A ring buffer queue: the common C constructs in one file. */

#include <stdio.h>
#include <stdlib.h>

#define CAPACITY 16

struct queue {
  int items[CAPACITY];
  int head, count;
};

static int limits[] = { 0, CAPACITY };

/* Adds an item; returns 0 when the queue is full. */
int push(struct queue *q, int item)
{
  if (q->count == CAPACITY)
    return 0;
  q->items[(q->head + q->count) % CAPACITY] = item;
  q->count++;
  return 1;
}

int pop(struct queue *q, int *item)
{
  if (q->count == 0) {
    return 0;
  } else {
    *item = q->items[q->head];
    q->head = (q->head + 1) % CAPACITY;
    q->count--;
  }
  return 1;
}

int main(void)
{
  struct queue q = { {0}, 0, 0 };
  int i, item;

  for (i = 0; i < 20; i++) {
    // full after sixteen items
    if (!push(&q, i))
      printf("full at %d\n", i);
  }
  while (pop(&q, &item)) {
    switch (item % 3) {
      case 0:
        printf("fizz %d\n", item);
        break;
      case 1:
      case 2:
        printf("%d\n", item);
        break;
      default:
        break;
    }
  }
  do {
    i--;
  } while (i > limits[0]);
  return 0;
}
