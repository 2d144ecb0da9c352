/*
 * A Reader stores its size, allocates a Buffer it owns and reports the size through a callback.
 */
#include <memory>

struct Buffer { };

class Reader {
public:
    Reader(int size,
           void (*report)(int));
private:
    int m_size;
    std::unique_ptr<Buffer> m_buffer;
};

Reader::Reader(int size,
               void (*report)(int))
    : m_size(size)
    , m_buffer(new Buffer)
{
    report(m_size);
}
